/*
 * Turns a configuration text into "name=value" lines by running the daemon's own reader over it,
 * so that two configurations compare line by line. DaemonView parses the text and passes the
 * result through AddSettings and then AddEvent for each event. WithAllowedChanges rewrites single
 * lines of such a view, so it depends on the names and value order written there. SaveUntouched
 * takes the other path, through the editor's load and save. Clock, country settings and console
 * are shared by the whole process, which is why DaemonView and SaveUntouched both begin with
 * SetUpOnce.
 */
#include "DaemonView.h"

#include "CfgFormat.h"
#include "Clock.h"
#include "Console.h"
#include "CountrySettings.h"
#include "DateUtils.h"
#include "IniFiles.h"
#include "Paths.h"
#include "ShellWords.h"
#include "UConfig.h"
#include "UDaemon.h"
#include "uconfig.h"

#include <cstdlib>

namespace untouched {

namespace {

namespace Cfg = CfgFormat;

// Built on the first call and kept until the process ends, since SetClock is given its address.
TTestClock& TheClock()
{
    static TTestClock clock(0.0);
    return clock;
}

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

// Whole milliseconds as text, so that moments compare exactly and without a date format.
std::string Moment(TDateTime value)
{
    return std::to_string(DateTimeToMs(value));
}

void Add(std::vector<std::string>& view, const std::string& name, const std::string& value)
{
    view.push_back(name + "=" + value);
}

void AddSettings(std::vector<std::string>& v, const TConfig& c)
{
    const TSettings& s = c.Settings;
    Add(v, "SignTime", std::to_string(s.SignTime));
    Add(v, "CfgReadSem", s.CfgReadSem);
    Add(v, "EndSem", s.EndSem);
    Add(v, "Editor", s.Editor);
    Add(v, "CheckConfig", Flag(s.CheckConfig));
    Add(v, "Colors",
        std::to_string(s.TextColor) + " " + std::to_string(s.InfoColor) + " " + std::to_string(s.WarnColor) + " " +
            std::to_string(s.BackColor));
    // Two digits, large before small: "10" is large, "01" small. WithAllowedChanges writes the
    // same pair.
    Add(v, "Screen", Flag(s.LargeScreen) + Flag(s.SmallScreen));
    Add(v, "EmailFlags", Flag(s.EmailOnEnd) + Flag(s.EmailOnTrap) + Flag(s.EmailOnStart) + Flag(s.EmailLog));
    Add(v, "EmailTo", s.EmailTo);
    Add(v, "EmailFrom", s.EmailFrom);
    Add(v, "EmailPrg", s.EmailPrg);
    Add(v, "EmailPrgParam", s.EmailPrgParam);
    Add(v, "KillListFile", s.KillListFile);
    for (const std::string& line : s.KillList)
        Add(v, "KillList", line);
    Add(v, "Shutdown", Flag(s.Shutdown));
    Add(v, "ShutdownProgram", s.ShutdownProgram);
    Add(v, "KillProgram", s.KillObj.KillProgram);
    Add(v, "KillParameter", s.KillObj.KillParameter);
    Add(v, "LogPathName", c.Paths.LogPathName);
    Add(v, "PIDPathName", c.Paths.PIDPathName);
    Add(v, "MissPathName", c.Paths.MissPathName);
    for (const std::string& notice : c.Notices)
        Add(v, "Notice", notice);
    Add(v, "Count", std::to_string(c.Count));
}

void AddEvent(std::vector<std::string>& v, int n, const velkodar::TEvent& e)
{
    const std::string p = "Event " + std::to_string(n) + ".";
    Add(v, p + "Name", e.Name);
    Add(v, p + "Program", e.Program);
    Add(v, p + "Parameters", e.Parameters);
    // No value here means a quote was left open. Otherwise the count comes first and each word
    // stands in brackets, which keeps blanks inside a word visible: "-rf /srv/data" gives "2 [-rf]
    // [/srv/data]".
    const auto words = SplitShellWords(e.Parameters);
    std::string split = words ? std::to_string(words->size()) : "unclosed quote";
    for (const std::string& word : words.value_or(std::vector<std::string>()))
        split += " [" + word + "]";
    Add(v, p + "Words", split);
    Add(v, p + "Type", e.Type);
    Add(v, p + "EDate", Moment(e.EDate));
    Add(v, p + "ETime", Moment(e.ETime));
    Add(v, p + "NextStart", Moment(e.EDateTime));
    for (const std::string& line : e.EDateTimeList)
        Add(v, p + "List", line);
    Add(v, p + "DateTimeListFile", e.DateTimeListFile);
    std::string days;
    // The days are indexed from 1 to 7.
    for (int d = 1; d <= 7; ++d)
        days += Flag(e.RunOnDays[static_cast<std::size_t>(d)]);
    Add(v, p + "RunOnDays", days);
    Add(v, p + "RunEveryX",
        std::to_string(e.RunEveryXMin) + " " + std::to_string(e.RunEveryXHour) + " " + std::to_string(e.RunEveryXDay) +
            " " + std::to_string(e.RunEveryXMon));
    Add(v, p + "Window", Moment(e.DoNotRunFrom) + " " + Moment(e.DoNotRunUntil));
    // The order of the digits matters: the event page test reads RunDaily as the second one.
    Add(v, p + "Flags",
        Flag(e.Min) + Flag(e.RunDaily) + Flag(e.RunSemOnly) + Flag(e.RunAtStartup) + Flag(e.RunAtEnd) + Flag(e.Log) +
            Flag(e.Unmissable) + Flag(e.DelSemAfterStart) + Flag(e.RunAtMonUltimo) + Flag(e.Related) + Flag(e.Paused) +
            Flag(e.notime));
    Add(v, p + "SemPath", e.SemPath);
    Add(v, p + "DenyPath", e.DenyPath);
    Add(v, p + "SemDelay", std::to_string(e.SemDelay));
    Add(v, p + "Error", e.HasError ? "1 " + e.ErrorText : "0");
}

// Where the editor's reading of a key differs from the daemon's: a missing key.
bool Missing(const TAsciiIniFile& ini, const char* section, const char* key)
{
    // A key that is present but empty does not count as missing; the colours below depend on the
    // difference.
    return !Cfg::ReadKeyText(ini, section, key);
}

} // namespace

void SetUpOnce()
{
    // The static's initializer runs the lambda on the first call only; later calls skip to the
    // clock.
    static const bool done = [] {
        SetClock(&TheClock());
        SetCountry(TCountrySettings {});
        Con().UseMemoryBackend();
        unsetenv("COMSPEC");
        return true;
    }();
    (void)done;
    // Set again on every call, so that views taken before and after a save compute their next
    // starts from the same moment, half a minute before the end of a leap day.
    TheClock().Set(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 30));
}

std::vector<std::string> DaemonView(const std::string& cfgText, const std::string& workDir)
{
    SetUpOnce();
    const auto ini = TAsciiIniFile::FromText(cfgText, TIniVariant::Daemon);
    TPaths paths;
    paths.WorkDir = workDir;
    std::vector<std::string> view;
    try {
        const TConfig config = CfgRead(ini, paths);
        AddSettings(view, config);
        for (int n = 1; n <= config.Count; ++n)
            AddEvent(view, n, *config.Events[static_cast<std::size_t>(n)]);
    } catch (const std::exception& error) {
        // When CfgRead throws, nothing has been added yet, so the failure is the view's only line
        // and still compares.
        view.push_back(std::string("read fails: ") + error.what());
    }
    return view;
}

std::vector<std::string> WithAllowedChanges(
    std::vector<std::string> view, const std::string& cfgText, const std::string& workDir)
{
    const auto ini = TAsciiIniFile::FromText(cfgText, TIniVariant::Setup);
    // Replaces the value of every line with that name and adds none, so a view that holds only a
    // read failure stays as it is.
    const auto set = [&](const std::string& name, const std::string& value) {
        for (std::string& line : view)
            if (line.rfind(name + "=", 0) == 0)
                line = name + "=" + value;
    };
    if (Missing(ini, Cfg::Program, Cfg::CfgReadSem))
        set("CfgReadSem", JoinPath(workDir, "read_now"));
    if (Missing(ini, Cfg::Internet, Cfg::EmailPrg))
        set("EmailPrg", "sendomat.exe");
    if (Missing(ini, Cfg::Internet, Cfg::EmailPrgParam))
        set("EmailPrgParam", "-h -f$FILE");
    std::string colors;
    const std::pair<const char*, int> defaults[] = { { Cfg::TextColor, 7 }, { Cfg::InfoColor, 14 },
        { Cfg::WarnColor, 12 }, { Cfg::BackColor, 1 } };
    // Same order as the Colors line of AddSettings. For TextColor, an empty value gives 0, a text
    // that IniStrToInt refuses gives 7, and a number it accepts is kept.
    for (const auto& [key, def] : defaults) {
        const bool empty = !Missing(ini, Cfg::Screen, key) && ini.ReadString(Cfg::Screen, key, "").empty();
        std::int32_t number = def;
        if (!empty && !IniStrToInt(ini.ReadString(Cfg::Screen, key, ""), TIniVariant::Daemon, number))
            number = def;
        colors += (colors.empty() ? "" : " ") + std::to_string(empty ? 0 : number);
    }
    set("Colors", colors);
    // The editor's one radio group: large wins over small; the daemon takes neither as large.
    const bool large = ini.ReadBool(Cfg::Screen, Cfg::LargeScreen, false);
    // With both keys true, large is taken and small dropped, giving "10"; only small alone gives
    // "01".
    const bool small = !large && ini.ReadBool(Cfg::Screen, Cfg::SmallScreen, false);
    set("Screen", Flag(!small) + Flag(small));
    return view;
}

void SaveUntouched(const std::string& workDir)
{
    SetUpOnce();
    TSetup setup;
    setup.WorkDir = workDir;
    setup.CfgFileName = JoinPath(workDir, "velkodar.cfg");
    InitColorList(setup);
    TMainControls controls;
    // Messages from loading and saving are dropped, so a caller learns of a problem only from the
    // resulting file.
    const TShowMessage ignore = [](const std::string&) {};
    LoadConfig(setup, controls, ignore);
    SaveConfig(setup, controls, ignore);
}

} // namespace untouched
