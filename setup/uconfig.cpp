#include "uconfig.h"

#include "AsciiCase.h"
#include "CfgFormat.h"
#include "Errors.h"
#include "Files.h"
#include "IniFiles.h"
#include "Paths.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace Cfg = CfgFormat;
using Cfg::MaxLineLength;

// One key a save writes, with its value as text.
struct TKeyWrite {
    // Section and Key are unowned pointers, so they must point at text that outlives the entry,
    // such as a literal. A section name built at run time, like "Event 3", must not be put here;
    // it is passed beside the entry instead.
    const char* Section;
    const char* Key;
    std::string Value;
};

std::string BoolText(bool value)
{
    return value ? "True" : "False";
}

// --- Load ---

// A number as the daemon reads it, so that a save writes back what the daemon used; an empty
// value is 0, as the store reads it for the editor.
std::int32_t ReadNumber(TAsciiIniFile& ini, const std::string& section, const std::string& key, std::int32_t def)
{
    if (Cfg::ReadKeyText(ini, section, key) == "")
        return 0;
    return Cfg::ReadStrictInteger(ini, section, key, def);
}

// A time key as the daemon reads it, 0 ("not set") when it cannot; its text is kept.
TSetupDateTime ReadTime(
    TAsciiIniFile& ini, const std::string& section, const std::string& key, std::optional<std::string>& read)
{
    read = Cfg::ReadKeyText(ini, section, key);
    return static_cast<TSetupDateTime>(Cfg::ReadTimeKey(ini, section, key).value_or(0.0));
}

// A date key as the daemon reads it (a missing key is the daemon's day 0), 0 when it cannot;
// its text is kept.
TSetupDateTime ReadDate(
    TAsciiIniFile& ini, const std::string& section, const std::string& key, std::optional<std::string>& read)
{
    read = Cfg::ReadKeyText(ini, section, key);
    const std::optional<TDateTime> date = Cfg::ReadDateKey(ini, section, key);
    return date ? DaemonToSetup(*date) : 0.0L;
}

void LoadKillList(TSetup& setup, TMainControls& c, const TShowMessage& showMessage)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(c.EdShutdownKillListFile, lines)) {
        showMessage("cannot load kill list from file " + c.EdShutdownKillListFile);
        return;
    }
    c.LBKill.clear();
    for (const std::string& line : lines)
        AddKillName(c.LBKill, line);
    setup.KillListRead = std::move(lines);
    setup.KillListReadFrom = c.EdShutdownKillListFile;
}

// The kill list file's bytes of a save: the lines as read, in their order and repeats, while
// the list shows just them; else the list's entries.
std::string KillListToWrite(const TSetup& setup, const TMainControls& c)
{
    std::vector<std::string> shown;
    for (const std::string& line : setup.KillListRead)
        AddKillName(shown, line);
    const bool asRead = setup.KillListReadFrom == c.EdShutdownKillListFile && shown == c.LBKill;
    return KillListText(asRead ? setup.KillListRead : c.LBKill);
}

bool SameMoment(TSetupDateTime a, TSetupDateTime b)
{
    return std::llround(a * 86400000.0L) == std::llround(b * 86400000.0L);
}

void LoadScreen(TAsciiIniFile& ini, TMainControls& c)
{
    c.CBTextColor = ReadNumber(ini, Cfg::Screen, Cfg::TextColor, 7);
    c.CBInfoColor = ReadNumber(ini, Cfg::Screen, Cfg::InfoColor, 14);
    c.CBWarnColor = ReadNumber(ini, Cfg::Screen, Cfg::WarnColor, 12);
    c.CBBackColor = ReadNumber(ini, Cfg::Screen, Cfg::BackColor, 1);
    // One radio group: when both keys are set, the large mode wins.
    c.RBScreenS = ini.ReadBool(Cfg::Screen, Cfg::SmallScreen, false);
    c.RBScreenL = ini.ReadBool(Cfg::Screen, Cfg::LargeScreen, false);
    if (c.RBScreenL)
        c.RBScreenS = false;
    c.ChBSpecScreen = c.RBScreenS || c.RBScreenL;
}

void LoadGlobals(TSetup& setup, TAsciiIniFile& ini, TMainControls& c, const TShowMessage& showMessage)
{
    const std::int32_t signTime = ReadNumber(ini, Cfg::Program, Cfg::SignTime, 0);
    c.EdSignTime = std::to_string(signTime);
    c.ChbSignTime = signTime > 0;
    c.CBEditor = ini.ReadString(Cfg::Program, Cfg::EditorAsWritten, "tedit.exe");
    c.ChBCheckConfig = ini.ReadBool(Cfg::Program, Cfg::CheckConfig, true);

    setup.MainTop = ReadNumber(ini, Cfg::Positions, Cfg::MainTop, 0);
    setup.MainLeft = ReadNumber(ini, Cfg::Positions, Cfg::MainLeft, 0);
    setup.StoredTop = setup.MainTop;
    setup.StoredLeft = setup.MainLeft;

    LoadScreen(ini, c);

    c.EdCfgReadSem = ini.ReadString(Cfg::Program, Cfg::CfgReadSem, JoinPath(setup.WorkDir, "read_now"));
    c.EdEndSem = ini.ReadString(Cfg::Program, Cfg::EndSem, "");
    c.EdLogPath = ini.ReadString(Cfg::Program, Cfg::LogPath, setup.WorkDir);
    c.EdMissPath = ini.ReadString(Cfg::Program, Cfg::MissPath, setup.WorkDir);
    c.EdPIDPath = ini.ReadString(Cfg::Program, Cfg::PIDPath, setup.WorkDir);

    c.EdShutdownKillListFile = ini.ReadString(Cfg::Shutdown, Cfg::ShutdownKillListFile, "kill");
    LoadKillList(setup, c, showMessage);
    c.ChBShutdown = ini.ReadBool(Cfg::Shutdown, Cfg::ShutdownFlag, false);
    c.EdKillPrg = ini.ReadString(Cfg::Shutdown, Cfg::KillProgram, "kill.exe");
    c.EdKillPrgParam = ini.ReadString(Cfg::Shutdown, Cfg::KillParameter, "");
    c.EdShutdownPrg = ini.ReadString(Cfg::Shutdown, Cfg::ShutdownProgram, "shutdown.exe");

    c.EdEmailTo = ini.ReadString(Cfg::Internet, Cfg::EmailTo, "");
    c.EdEmailFrom = ini.ReadString(Cfg::Internet, Cfg::EmailFrom, "");
    c.EdEmailPrg = ini.ReadString(Cfg::Internet, Cfg::EmailPrg, "sendomat.exe");
    c.EdEmailPrgParam = ini.ReadString(Cfg::Internet, Cfg::EmailPrgParam, "-h -f$FILE");
    c.ChBEmailOnEnd = ini.ReadBool(Cfg::Internet, Cfg::EmailOnEnd, false);
    c.ChBEmailOnStart = ini.ReadBool(Cfg::Internet, Cfg::EmailOnStart, false);
    c.CHBEmailOnTrap = ini.ReadBool(Cfg::Internet, Cfg::EmailOnTrap, false);
    c.ChBEmailLog = ini.ReadBool(Cfg::Internet, Cfg::EmailLog, false);
}

using Cfg::EventSection;

std::unique_ptr<TEvent> LoadEvent(const TSetup& setup, TAsciiIniFile& ini, int n)
{
    const std::string s = EventSection(n);
    auto e = std::make_unique<TEvent>();
    e->NameRead = ini.ReadString(s, Cfg::Name, Cfg::DefaultName);
    e->Name = e->NameRead;
    e->Program = ini.ReadString(s, Cfg::EventProgram, "");
    e->Parameters = ini.ReadString(s, Cfg::Parameters, "");
    e->Type = ini.ReadString(s, Cfg::Type, "f").substr(0, 1); // the first byte, as the daemon takes it
    e->RunEveryXMin = ReadNumber(ini, s, Cfg::RunEveryXMin, 0);
    e->RunEveryXHour = ReadNumber(ini, s, Cfg::RunEveryXHour, 0);
    e->RunEveryXDay = ReadNumber(ini, s, Cfg::RunEveryXDay, 0);
    e->RunEveryXMon = ReadNumber(ini, s, Cfg::RunEveryXMon, 0);
    e->SemPath = ini.ReadString(s, Cfg::SemPath, "");
    e->DelSemAfterStart = ini.ReadBool(s, Cfg::DelSemAfterStart, false);
    e->DenyPath = ini.ReadString(s, Cfg::DenyPath, "");
    e->DoNotRunFrom = ReadTime(ini, s, Cfg::DoNotRunFrom, e->DoNotRunFromRead);
    e->DoNotRunUntil = ReadTime(ini, s, Cfg::DoNotRunUntil, e->DoNotRunUntilRead);
    e->SemDelay = ReadNumber(ini, s, Cfg::SemDelay, 0);
    e->ETime = ReadTime(ini, s, Cfg::Time, e->ETimeRead);
    e->RunSemOnly = ini.ReadBool(s, Cfg::RunSemOnly, false);
    e->EDate = ReadDate(ini, s, Cfg::Date, e->EDateRead);
    Cfg::ReadEventSwitches(ini, s, *e);
    e->RunDaily = ini.ReadBool(s, Cfg::RunDaily, false);
    // A missing or unreadable list file is an empty list.
    ReadTextLines(DateTimeListFileName(setup, n), e->EDateTimeList);
    Cfg::NormaliseIntervals(*e);
    return e;
}

// --- Save ---

std::vector<TKeyWrite> GlobalWritesBeforeKillList(const TSetup& setup, const TMainControls& c, std::int32_t signTime)
{
    return {
        { Cfg::Program, Cfg::SignTime, std::to_string(signTime) },
        { Cfg::Program, Cfg::EditorAsWritten, c.CBEditor },
        { Cfg::Program, Cfg::CheckConfig, BoolText(c.ChBCheckConfig) },
        { Cfg::Positions, Cfg::MainLeft, std::to_string(setup.MainLeft) },
        { Cfg::Positions, Cfg::MainTop, std::to_string(setup.MainTop) },
        { Cfg::Screen, Cfg::TextColor, std::to_string(c.CBTextColor) },
        { Cfg::Screen, Cfg::InfoColor, std::to_string(c.CBInfoColor) },
        { Cfg::Screen, Cfg::WarnColor, std::to_string(c.CBWarnColor) },
        { Cfg::Screen, Cfg::BackColor, std::to_string(c.CBBackColor) },
        { Cfg::Screen, Cfg::SmallScreen, BoolText(c.ChBSpecScreen && c.RBScreenS) },
        { Cfg::Screen, Cfg::LargeScreen, BoolText(c.ChBSpecScreen && c.RBScreenL) },
        { Cfg::Program, Cfg::CfgReadSem, c.EdCfgReadSem },
        { Cfg::Program, Cfg::EndSem, c.EdEndSem },
        { Cfg::Program, Cfg::LogPath, c.EdLogPath },
        { Cfg::Program, Cfg::MissPath, c.EdMissPath },
        { Cfg::Program, Cfg::PIDPath, c.EdPIDPath },
        { Cfg::Shutdown, Cfg::ShutdownKillListFile, c.EdShutdownKillListFile },
    };
}

std::vector<TKeyWrite> GlobalWritesAfterKillList(const TMainControls& c)
{
    return {
        { Cfg::Shutdown, Cfg::ShutdownFlag, BoolText(c.ChBShutdown) },
        { Cfg::Shutdown, Cfg::KillProgram, c.EdKillPrg },
        { Cfg::Shutdown, Cfg::KillParameter, c.EdKillPrgParam },
        { Cfg::Shutdown, Cfg::ShutdownProgram, c.EdShutdownPrg },
        { Cfg::Internet, Cfg::EmailTo, c.EdEmailTo },
        { Cfg::Internet, Cfg::EmailFrom, c.EdEmailFrom },
        { Cfg::Internet, Cfg::EmailPrg, c.EdEmailPrg },
        { Cfg::Internet, Cfg::EmailPrgParam, c.EdEmailPrgParam },
        { Cfg::Internet, Cfg::EmailOnEnd, BoolText(c.ChBEmailOnEnd) },
        { Cfg::Internet, Cfg::EmailOnStart, BoolText(c.ChBEmailOnStart) },
        { Cfg::Internet, Cfg::EmailOnTrap, BoolText(c.CHBEmailOnTrap) },
        { Cfg::Internet, Cfg::EmailLog, BoolText(c.ChBEmailLog) },
    };
}

// The text a time or date key had in the file while the value still stands for it: the daemon
// reads it as the value, or could not read it and no new value was stored; else the value's text.
std::string MomentText(TSetupDateTime value, const std::optional<std::string>& read, bool isDate)
{
    if (read) {
        const std::optional<TDateTime> was = isDate ? Cfg::DateOfText(*read) : Cfg::TimeOfText(*read);
        if (!was ? value == 0.0L : SameMoment(isDate ? DaemonToSetup(*was) : *was, value))
            return *read;
    }
    return isDate ? SetupDateText(value) : SetupTimeText(value);
}

// The whole name the file held while the record holds its cut.
std::string NameText(const TEvent& e)
{
    return !e.NameRead.empty() && CutText(e.NameRead, MaxNameLength) == e.Name.str() ? e.NameRead : e.Name.str();
}

// The 32 keys of an event section in the order a save writes them (section left to the caller).
std::vector<TKeyWrite> EventWrites(const TEvent& e)
{
    std::vector<TKeyWrite> w = {
        { "", Cfg::Name, NameText(e) },
        { "", Cfg::EventProgram, e.Program },
        { "", Cfg::Parameters, e.Parameters },
        { "", Cfg::Type, e.Type },
        { "", Cfg::RunEveryXMin, std::to_string(e.RunEveryXMin) },
        { "", Cfg::RunEveryXHour, std::to_string(e.RunEveryXHour) },
        { "", Cfg::RunEveryXDay, std::to_string(e.RunEveryXDay) },
        { "", Cfg::RunEveryXMon, std::to_string(e.RunEveryXMon) },
        { "", Cfg::SemPath, e.SemPath },
        { "", Cfg::DelSemAfterStart, BoolText(e.DelSemAfterStart) },
        { "", Cfg::DenyPath, e.DenyPath },
        { "", Cfg::DoNotRunFrom, MomentText(e.DoNotRunFrom, e.DoNotRunFromRead, false) },
        { "", Cfg::DoNotRunUntil, MomentText(e.DoNotRunUntil, e.DoNotRunUntilRead, false) },
        { "", Cfg::SemDelay, std::to_string(e.SemDelay) },
        { "", Cfg::Time, MomentText(e.ETime, e.ETimeRead, false) },
        { "", Cfg::Date, MomentText(e.EDate, e.EDateRead, true) },
    };
    static const char* const days[] = { "Su", "Mo", "Tu", "We", "Th", "Fr", "Sa" };
    for (int d = 1; d <= 7; ++d)
        w.push_back({ "", days[d - 1], BoolText(e.RunOnDays[d]) });
    w.push_back({ "", Cfg::Log, BoolText(e.Log) });
    w.push_back({ "", Cfg::Min, BoolText(e.Min) });
    w.push_back({ "", Cfg::Unmissable, BoolText(e.Unmissable) });
    w.push_back({ "", Cfg::RunAtStartup, BoolText(e.RunAtStartup) });
    w.push_back({ "", Cfg::RunAtEndAsWritten, BoolText(e.RunAtEnd) });
    w.push_back({ "", Cfg::RunAtMonUltimo, BoolText(e.RunAtMonUltimo) });
    w.push_back({ "", Cfg::RunSemOnly, BoolText(e.RunSemOnly) });
    w.push_back({ "", Cfg::Related, BoolText(e.Related) });
    w.push_back({ "", Cfg::RunDaily, BoolText(e.RunDaily) });
    return w;
}

// The last line gets its CR LF as well: "a" and "b" give six bytes. An empty list gives an empty
// text, so its file ends up empty rather than deleted.
std::string ListText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The side files of one save, replaced together before the configuration file. One that cannot
// be replaced keeps its old content; its failure is reported with its own text, and the reports
// come in the order the files were added, whichever step found the failure.
class TSideFiles {
public:
    explicit TSideFiles(const TShowMessage& showMessage)
        : showMessage_(showMessage)
    {
    }
    // Every file is rewritten, also one that holds these bytes already: each save gives every
    // side file a new time stamp.
    void Replace(const std::string& path, const std::string& content, const std::string& failureText)
    {
        files_.push_back({ failureText, false });
        try {
            batch_.Add(path, content);
            batchFile_.push_back(files_.size() - 1);
        } catch (const EInOutError&) {
            files_.back().Failed = true;
        }
    }
    void Commit()
    {
        for (const TAtomicFileBatch::TFailure& failure : batch_.Commit())
            files_[batchFile_[failure.Index]].Failed = true;
        for (const TFile& file : files_)
            if (file.Failed)
                showMessage_(file.FailureText);
        files_.clear();
        batchFile_.clear();
    }

private:
    struct TFile {
        std::string FailureText;
        bool Failed;
    };
    const TShowMessage& showMessage_;
    TAtomicFileBatch batch_;
    std::vector<TFile> files_; // in the order added
    std::vector<std::size_t> batchFile_; // by the batch's index (one per file it took): the place in files_
};

void ReplaceListFiles(const TSetup& setup, int count, TSideFiles& sideFiles)
{
    for (int n = 1; n <= count; ++n) {
        // Position 0 of the table is not used. The pointer is only borrowed; the table keeps the
        // record.
        const TEvent* e = setup.EventTable[n].get();
        if (!e)
            continue;
        const std::string file = DateTimeListFileName(setup, n);
        sideFiles.Replace(file, ListText(e->EDateTimeList),
            "cannot save datetime list of event " + e->Name.str() + " to file " + file);
    }
}

void WriteEventSections(const TSetup& setup, int count, TAsciiIniFile& ini)
{
    ini.WriteInteger(Cfg::Events, Cfg::NoOfEvents, count);
    for (int n = 1; n <= count; ++n) {
        const TEvent* e = setup.EventTable[n].get();
        if (!e)
            continue;
        const std::string section = EventSection(n);
        for (const TKeyWrite& w : EventWrites(*e))
            ini.WriteString(section, w.Key, w.Value);
    }
}

// Raises for the first broken rule and changes nothing. For the key "Program" a value of 247 bytes
// passes, since 7 + 1 + 247 = 255, while 248 bytes are refused.
void CheckKeyWrite(const std::string& section, const TKeyWrite& w)
{
    const std::string where = std::string(w.Key) + " in [" + section + "]";
    if (HoldsLineBreak(w.Value))
        throw EIniFileError("cannot save: the value of " + where + " holds a line break or Ctrl-Z");
    if (std::string(w.Key).size() + 1 + w.Value.size() > MaxLineLength)
        throw EIniFileError("cannot save: the line of " + where + " is longer than 255 characters");
}

void CheckKeyWrites(const std::vector<TKeyWrite>& writes)
{
    for (const TKeyWrite& w : writes)
        CheckKeyWrite(w.Section, w);
}

// Uses the same range and passes over the same empty positions as the writing loops, so a record
// that will be written has been checked.
void CheckEvents(const TSetup& setup, int count)
{
    for (int n = 1; n <= count; ++n) {
        const TEvent* e = setup.EventTable[n].get();
        if (!e)
            continue;
        for (const TKeyWrite& w : EventWrites(*e))
            CheckKeyWrite(EventSection(n), w);
        // A line break inside an entry would come back as two entries on the next load. List
        // entries have no length limit here, unlike key lines.
        if (std::any_of(e->EDateTimeList.begin(), e->EDateTimeList.end(), HoldsLineBreak))
            throw EIniFileError("cannot save: an entry of the datetime list of event " + std::to_string(n) +
                " holds a line break or Ctrl-Z");
    }
}

void ApplyWrites(TAsciiIniFile& ini, const std::vector<TKeyWrite>& writes)
{
    for (const TKeyWrite& w : writes)
        ini.WriteString(w.Section, w.Key, w.Value);
}

// The number of names in the combo decides how many events are saved, not the number of records.
// The limit keeps EventTable[n] in range: 120 names give 99.
int SavedEventCount(const TMainControls& c)
{
    return static_cast<int>(std::min<std::size_t>(c.CBEName.size(), MaxEvents));
}

// The [Events] part of a save, checked before: NoOfEvents = count and the sections and list
// files of events 1 to count (a position without a record is passed over).
void SaveEvents(const TSetup& setup, int count, TAsciiIniFile& ini, TSideFiles& sideFiles)
{
    WriteEventSections(setup, count, ini);
    ReplaceListFiles(setup, count, sideFiles);
}

} // namespace

void LoadConfig(TSetup& setup, TMainControls& controls, const TShowMessage& showMessage)
{
    try {
        // Opened inside the try block, so a store that cannot be opened gives the same message as
        // a failed read. Globals come first: an error in them leaves the event table and the name
        // list untouched.
        TAsciiIniFile ini(setup.CfgFileName, TIniVariant::Setup);
        LoadGlobals(setup, ini, controls, showMessage);
        LoadEvents(setup, controls, ini);
    } catch (const std::exception&) {
        showMessage("Cannot read cfg file " + setup.CfgFileName);
    }
}

void LoadEvents(TSetup& setup, TMainControls& controls, TAsciiIniFile& ini)
{
    const int remembered = controls.CBENameIndex;
    controls.CBEName.clear();
    controls.CBENameIndex = -1;
    const int count = Cfg::ReadEventCount(ini);
    for (auto& slot : setup.EventTable)
        slot.reset();
    for (int n = 1; n <= count; ++n) {
        setup.EventTable[n] = LoadEvent(setup, ini, n);
        controls.CBEName.push_back(setup.EventTable[n]->Name);
    }
    if (count > 0)
        controls.CBENameIndex = remembered >= 0 && remembered < count ? remembered : 0;
    setup.CurrentEvent = controls.CBENameIndex + 1;
}

void SaveConfig(TSetup& setup, const TMainControls& controls, const TShowMessage& showMessage)
{
    TAsciiIniFile ini(setup.CfgFileName, TIniVariant::Setup);
    const std::int32_t signTime = SignTimeValue(controls);
    const std::vector<TKeyWrite> head = GlobalWritesBeforeKillList(setup, controls, signTime);
    const std::vector<TKeyWrite> tail = GlobalWritesAfterKillList(controls);
    const int count = SavedEventCount(controls);
    CheckKeyWrites(head);
    CheckKeyWrites(tail);
    if (std::any_of(controls.LBKill.begin(), controls.LBKill.end(), HoldsLineBreak))
        throw EIniFileError("cannot save: an entry of the kill list holds a line break or Ctrl-Z");
    CheckEvents(setup, count);

    ApplyWrites(ini, head);
    TSideFiles sideFiles(showMessage);
    sideFiles.Replace(controls.EdShutdownKillListFile, KillListToWrite(setup, controls),
        "cannot save kill list to file " + controls.EdShutdownKillListFile);
    ApplyWrites(ini, tail);
    SaveEvents(setup, count, ini, sideFiles);
    sideFiles.Commit();
    ini.Destroy();
    setup.StoredLeft = setup.MainLeft;
    setup.StoredTop = setup.MainTop;
}

bool PositionChanged(const TSetup& setup, std::int32_t left, std::int32_t top)
{
    // One differing coordinate is enough: with (10, 20) stored, (10, 21) counts as changed.
    return left != setup.StoredLeft || top != setup.StoredTop;
}

bool WritePosition(TSetup& setup, std::int32_t left, std::int32_t top)
{
    if (!PositionChanged(setup, left, top))
        return false;
    setup.MainLeft = left;
    setup.MainTop = top;
    TAsciiIniFile ini(setup.CfgFileName, TIniVariant::Setup);
    ini.WriteInteger(Cfg::Positions, Cfg::MainLeft, left);
    ini.WriteInteger(Cfg::Positions, Cfg::MainTop, top);
    ini.Destroy();
    setup.StoredLeft = left;
    setup.StoredTop = top;
    return true;
}

std::int32_t TextToInt(const std::string& text)
{
    std::int32_t value = 0;
    // Uses the Setup rules, whereas ReadEventCount asks for the Daemon rules; do not assume that
    // both accept the same texts.
    if (!IniStrToInt(text, TIniVariant::Setup, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

std::int32_t SignTimeValue(const TMainControls& controls)
{
    // The text is not converted while the box is unticked, so a field holding "abc" does not stop
    // a save then.
    return controls.ChbSignTime ? TextToInt(controls.EdSignTime) : 0;
}

bool HoldsLineBreak(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), IsLineBreak);
}

std::string WithoutLineBreaks(const std::string& text)
{
    std::string result;
    // The remaining parts are joined with nothing between them: "a", CR, LF, "b" becomes "ab".
    std::remove_copy_if(text.begin(), text.end(), std::back_inserter(result), IsLineBreak);
    return result;
}

std::size_t FieldMaxLength(const std::string& key)
{
    // The test guards the unsigned subtraction, which would wrap to a huge number for a key of 255
    // bytes or more. "signtime" leaves 255 - 8 - 1 = 246.
    return key.size() + 1 >= MaxLineLength ? 0 : MaxLineLength - key.size() - 1;
}

bool KillNameAccepted(const std::string& name)
{
    // Only this copy is lowered for the search. AddKillName does not ask this rule itself, so a
    // caller who wants it must test the name first.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    // A line break would make the file hold other lines than the name.
    return lower.find(".exe") != std::string::npos && !HoldsLineBreak(name);
}

std::optional<std::size_t> SortedPlace(const std::vector<std::string>& list, const std::string& text)
{
    // A binary search, valid only while the list is sorted. In {a.exe, c.exe}, b.exe gives 1,
    // d.exe gives 2 (the end) and c.exe gives none. Letter case matters: A.exe and a.exe are
    // different entries, with A.exe first.
    const auto at = std::lower_bound(list.begin(), list.end(), text);
    if (at != list.end() && *at == text)
        return std::nullopt;
    return static_cast<std::size_t>(at - list.begin());
}

bool AddKillName(std::vector<std::string>& list, const std::string& name)
{
    const auto place = SortedPlace(list, name);
    if (!place)
        return false;
    // Inserting exactly at this place keeps the list sorted, which the next search depends on.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(*place), name);
    return true;
}

std::string KillListText(const std::vector<std::string>& list)
{
    return ListText(list);
}

int ColorComboIndex(std::int32_t number, int entryCount)
{
    // With 16 entries, 7 selects entry 7, while 16 and -1 both select nothing.
    return number >= 0 && number < entryCount ? static_cast<int>(number) : -1;
}

std::int32_t ColorFromCombo(int index, std::int32_t held)
{
    // Index 0 is a real pick. If a held 20 could not be shown, the index is -1 and 20 comes back.
    return index >= 0 ? index : held;
}

std::string DateTimeListFileName(const TSetup& setup, int n)
{
    // The name depends on the event's position, not on its Name. When events change places in the
    // table, their lists belong to other files, which the next save rewrites by position.
    return JoinPath(setup.WorkDir, "e" + std::to_string(n) + "list.vkd");
}
