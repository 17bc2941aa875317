#include "UConfig.h"

#include "CfgFormat.h"
#include "Clock.h"
#include "DateText.h"
#include "Files.h"
#include "IniFiles.h"
#include "Paths.h"
#include "UEventTable.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "Uerror.h"

#include <algorithm>
#include <memory>

namespace {

namespace Cfg = CfgFormat;

// Either slash counts, so "sub/stop.sem" has a directory part and "stop.sem" is a bare name.
bool HasSeparator(const std::string& path)
{
    return path.find_first_of("\\/") != std::string::npos;
}

// The fallback serves a key that is present but empty; for a missing key the callers already pass
// the start directory as default.
std::string FileInDir(const std::string& workDir, const std::string& dir, const char* name)
{
    return JoinPath(dir.empty() ? workDir : dir, name);
}

void ReadProgramSection(const TAsciiIniFile& ini, TSettings& settings, TPaths& paths)
{
    const std::string& workDir = paths.WorkDir;
    settings.SignTime = std::clamp(ini.ReadInteger(Cfg::Program, Cfg::SignTime, 0), 0, 24);
    settings.CfgReadSem = ini.ReadString(Cfg::Program, Cfg::CfgReadSem, "");
    settings.EndSem = ini.ReadString(Cfg::Program, Cfg::EndSem, "");
    // A bare name lies in the start directory; an empty one means no end semaphore.
    if (!settings.EndSem.empty() && !HasSeparator(settings.EndSem))
        settings.EndSem = JoinPath(workDir, settings.EndSem);
    paths.LogPathName = FileInDir(workDir, ini.ReadString(Cfg::Program, Cfg::LogPath, workDir), "velkodar.log");
    paths.PIDPathName = FileInDir(workDir, ini.ReadString(Cfg::Program, Cfg::PIDPath, workDir), "velkodar.pid");
    paths.MissPathName = FileInDir(workDir, ini.ReadString(Cfg::Program, Cfg::MissPath, workDir), "velkodar.mis");
    settings.Editor = ini.ReadString(Cfg::Program, Cfg::Editor, "tedit.exe");
    settings.CheckConfig = ini.ReadBool(Cfg::Program, Cfg::CheckConfig, true);
}

void ReadScreenSection(const TAsciiIniFile& ini, TSettings& settings)
{
    settings.TextColor = ini.ReadInteger(Cfg::Screen, Cfg::TextColor, 7);
    settings.InfoColor = ini.ReadInteger(Cfg::Screen, Cfg::InfoColor, 14);
    settings.WarnColor = ini.ReadInteger(Cfg::Screen, Cfg::WarnColor, 12);
    settings.BackColor = ini.ReadInteger(Cfg::Screen, Cfg::BackColor, 1);
    settings.LargeScreen = ini.ReadBool(Cfg::Screen, Cfg::LargeScreen, true);
    settings.SmallScreen = ini.ReadBool(Cfg::Screen, Cfg::SmallScreen, false);
    if (settings.LargeScreen && settings.SmallScreen)
        settings.SmallScreen = false;
    if (!settings.LargeScreen && !settings.SmallScreen)
        settings.LargeScreen = true;
}

void ReadInternetSection(const TAsciiIniFile& ini, TSettings& settings)
{
    settings.EmailOnEnd = ini.ReadBool(Cfg::Internet, Cfg::EmailOnEnd, false);
    settings.EmailOnTrap = ini.ReadBool(Cfg::Internet, Cfg::EmailOnTrap, false);
    settings.EmailOnStart = ini.ReadBool(Cfg::Internet, Cfg::EmailOnStart, false);
    settings.EmailLog = ini.ReadBool(Cfg::Internet, Cfg::EmailLog, false);
    settings.EmailTo = ini.ReadString(Cfg::Internet, Cfg::EmailTo, "");
    settings.EmailFrom = ini.ReadString(Cfg::Internet, Cfg::EmailFrom, "");
    settings.EmailPrgParam = ini.ReadString(Cfg::Internet, Cfg::EmailPrgParam, "");
    settings.EmailPrg = ini.ReadString(Cfg::Internet, Cfg::EmailPrg, "");
}

// Reads into a local list, so a failed read leaves settings.KillList alone. The result travels in
// KillListRead to PutInPlace, which then keeps the daemon's current list.
bool LoadKillList(TSettings& settings)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(settings.KillListFile, lines)) {
        Trace(1, "  cannot load KillListFile from file " + settings.KillListFile);
        return false;
    }
    settings.KillList = std::move(lines);
    return true;
}

void ReadShutdownSection(const TAsciiIniFile& ini, TConfig& config)
{
    TSettings& settings = config.Settings;
    settings.KillListFile = ini.ReadString(Cfg::Shutdown, Cfg::ShutdownKillListFile, "kill");
    config.KillListRead = LoadKillList(settings);
    settings.Shutdown = ini.ReadBool(Cfg::Shutdown, Cfg::ShutdownFlag, false);
    settings.KillObj.KillProgram = ini.ReadString(Cfg::Shutdown, Cfg::KillProgram, "kill.exe");
    settings.KillObj.KillParameter = ini.ReadString(Cfg::Shutdown, Cfg::KillParameter, "");
    settings.ShutdownProgram = ini.ReadString(Cfg::Shutdown, Cfg::ShutdownProgram, "shutdown.exe");
}

// One of the four time and date keys: a text that cannot be read becomes the event's error.
void ReadMoment(const TAsciiIniFile& ini, const std::string& section, const char* key, bool isDate, TDateTime& field,
    TEvent& event, const char* errorName)
{
    const std::optional<TDateTime> value =
        isDate ? Cfg::ReadDateKey(ini, section, key) : Cfg::ReadTimeKey(ini, section, key);
    if (value) {
        field = *value;
        return;
    }
    field = -1.0;
    event.HasError = true;
    event.ErrorText = std::string("cannot interpret ") + errorName;
    Trace(2, std::string("  cannot convert ") + errorName + ".");
}

std::unique_ptr<TEvent> ReadEvent(const TAsciiIniFile& ini, const std::string& workDir, int n)
{
    const std::string s = Cfg::EventSection(n);
    Trace(2, "  reading " + s);
    auto e = std::make_unique<TEvent>();
    e->Name = Cfg::CutName(ini.ReadString(s, Cfg::Name, Cfg::DefaultName));
    e->Program = ini.ReadString(s, Cfg::EventProgram, "");
    e->Parameters = ini.ReadString(s, Cfg::Parameters, "");
    const std::string type = ini.ReadString(s, Cfg::Type, "f");
    e->Type = type.empty() ? "f" : type.substr(0, 1);
    e->RunEveryXMin = ini.ReadInteger(s, Cfg::RunEveryXMin, 0);
    e->RunEveryXHour = ini.ReadInteger(s, Cfg::RunEveryXHour, 0);
    e->RunEveryXDay = ini.ReadInteger(s, Cfg::RunEveryXDay, 0);
    e->RunEveryXMon = ini.ReadInteger(s, Cfg::RunEveryXMon, 0);
    e->SemPath = ini.ReadString(s, Cfg::SemPath, "");
    e->DelSemAfterStart = ini.ReadBool(s, Cfg::DelSemAfterStart, false);
    e->DenyPath = ini.ReadString(s, Cfg::DenyPath, "");
    ReadMoment(ini, s, Cfg::DoNotRunFrom, false, e->DoNotRunFrom, *e, "DoNotRunFrom");
    ReadMoment(ini, s, Cfg::DoNotRunUntil, false, e->DoNotRunUntil, *e, "DoNotRunUntil");
    e->SemDelay = ini.ReadInteger(s, Cfg::SemDelay, 0);
    ReadMoment(ini, s, Cfg::Time, false, e->ETime, *e, "ETime");
    e->RunSemOnly = ini.ReadBool(s, Cfg::RunSemOnly, false);
    ReadMoment(ini, s, Cfg::Date, true, e->EDate, *e, "EDate");
    e->RunDaily = ini.ReadBool(s, Cfg::RunDaily, false);
    if (e->RunDaily)
        e->EDate = Date();
    Cfg::ReadEventSwitches(ini, s, *e);
    e->DateTimeListFile = JoinPath(workDir, "e" + std::to_string(n) + "list.vkd");
    Cfg::NormaliseIntervals(*e);
    return e;
}

// Gives the bare file name, without its directory; an unset COMSPEC is handled like an empty one.
std::string CommandProcessorName()
{
    std::string dir, name;
    SplitPath(GetEnv("COMSPEC").value_or(""), dir, name);
    return name;
}

void ProofBatchFile(TEvent& e, const std::string& comspec)
{
    std::string dir, name;
    if (UpperStr(e.Program).find(".CMD") != std::string::npos) {
        SplitPath(e.Program, dir, name);
        // Parameters must be built before Program is overwritten, since it takes in the batch
        // file's path: "/jobs/a.cmd" with "-x" becomes /c  "/jobs/a.cmd -x", quotes included.
        e.Parameters = "/c  \"" + e.Program + " " + e.Parameters + "\"";
        e.Program = JoinPath(dir, comspec);
    }
    // Applies only when the command processor is 4OS2.EXE; upper-casing both sides makes the match
    // independent of case. The batch path goes in front of the parameters without /c or quotes.
    if (UpperStr(e.Program).find(".BTM") != std::string::npos &&
        UpperStr(comspec).find("4OS2.EXE") != std::string::npos) {
        SplitPath(e.Program, dir, name);
        e.Parameters = e.Program + " " + e.Parameters;
        e.Program = JoinPath(dir, comspec);
    }
}

void ProofEmail(TSettings& settings, std::vector<std::string>& notices)
{
    Trace(2, "proofing email feature");
    TSettings& s = settings;
    if (s.EmailTo.empty() && (s.EmailOnEnd || s.EmailOnTrap || s.EmailOnStart || s.EmailLog)) {
        // Clearing all four switches turns mailing off as a whole, and the notice carries the
        // reason back to the caller of the load.
        s.EmailOnEnd = s.EmailOnTrap = s.EmailOnStart = s.EmailLog = false;
        notices.push_back("Error: no email receiver specified. Emailing disabled. ");
        Trace(2, "no email receiver, emailing disabled");
    }
    if (s.EmailFrom.empty())
        s.EmailFrom = std::string("Velkodar ") + VersionText;
}

} // namespace

// Slots 1 to Count must hold events, as they are dereferenced without a test; slot 0 is not used.
void CfgReadProof(TConfig& config)
{
    Trace(1, "Entry: CfgReadProof");
    const std::string comspec = CommandProcessorName();
    Trace(2, "COMPSEC points to " + comspec);
    for (int n = 1; n <= config.Count; ++n) {
        Trace(2, "proofing event no " + std::to_string(n));
        ProofBatchFile(*config.Events[static_cast<std::size_t>(n)], comspec);
    }
    ProofEmail(config.Settings, config.Notices);
    Trace(1, "Done: CfgReadProof");
}

void CfgReadProofEvents(TEventSlots& table, int count)
{
    Trace(1, "Entry: CfgReadProofEvents");
    for (int n = 1; n <= count; ++n) {
        // The check comes first, so that the next start is worked out from the fields as the check
        // leaves them.
        table[n]->ProofConfig();
        table[n]->UpdateNextStart();
    }
}

TConfig CfgRead(const TAsciiIniFile& ini, const TPaths& paths)
{
    TConfig config;
    config.Paths = paths;
    Trace(2, "  reading global settings...");
    ReadProgramSection(ini, config.Settings, config.Paths);
    ReadScreenSection(ini, config.Settings);
    ReadInternetSection(ini, config.Settings);
    ReadShutdownSection(ini, config);
    Trace(2, "  reading no of events");
    // The table holds events 1 to 99; a negative count reads none.
    config.Count = Cfg::ReadEventCount(ini);
    Trace(2, "  reading events...");
    for (int n = 1; n <= config.Count; ++n)
        config.Events[static_cast<std::size_t>(n)] = ReadEvent(ini, paths.WorkDir, n);
    Trace(3, "  LogPathName=" + config.Paths.LogPathName);
    Trace(3, "  PIDPathName=" + config.Paths.PIDPathName);
    Trace(3, "  MissPathName=" + config.Paths.MissPathName);
    Trace(2, "  destroying instance of config file");
    CfgReadProof(config);
    CfgReadProofEvents(config.Events, config.Count);
    Trace(1, "Done: CfgRead");
    return config;
}

namespace {

std::unique_ptr<TAsciiIniFile> OpenConfig(const std::string& path, const TIniReader& reader)
{
    Trace(2, "  creating instance for config file");
    return std::make_unique<TAsciiIniFile>(path, TIniVariant::Daemon, reader);
}

std::vector<std::string> PutInPlace(const TConfigTarget& target, TConfig config)
{
    if (!config.KillListRead)
        config.Settings.KillList = std::move(target.Settings.KillList);
    target.Settings = std::move(config.Settings);
    target.Paths = std::move(config.Paths);
    target.Table.Replace(std::move(config.Events), config.Count);
    return std::move(config.Notices);
}

} // namespace

TConfigTarget ConfigTargetOf(TDaemon& daemon)
{
    return { daemon.Settings, daemon.Paths, daemon.EventTable, daemon.Log, *daemon.CfgReader };
}

std::vector<std::string> LoadConfig(const TConfigTarget& target)
{
    Trace(1, "Entry: CfgRead");
    target.Log.LoggingEnabled = true;
    const auto ini = OpenConfig(target.Paths.CfgPathName, target.Reader);
    return PutInPlace(target, CfgRead(*ini, target.Paths));
}

std::optional<std::vector<std::string>> LoadConfigAgain(const TConfigTarget& target)
{
    Trace(1, "Entry: CfgRead");
    std::unique_ptr<TAsciiIniFile> ini;
    try {
        ini = OpenConfig(target.Paths.CfgPathName, target.Reader);
    } catch (const Exception&) {
        // Whatever kept the file from being read: an open error, a read error after the open.
        Trace(1, "  cannot read config file, keeping the configuration in use");
        return std::nullopt;
    }
    if (!ini->FileRead()) {
        Trace(1, "  config file missing, keeping the configuration in use");
        return std::nullopt;
    }
    target.Log.LoggingEnabled = true;
    return PutInPlace(target, CfgRead(*ini, target.Paths));
}
