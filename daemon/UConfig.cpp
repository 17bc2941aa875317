#include "UConfig.h"

#include "Clock.h"
#include "Console.h"
#include "DateText.h"
#include "Files.h"
#include "IniFiles.h"
#include "Paths.h"
#include "UEnd.h"
#include "UGlobals.h"
#include "UPrompts.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "Uerror.h"

#include <algorithm>
#include <memory>

namespace {

// Marks a key that is not in the file, so that a missing key and an empty value differ.
const std::string kMissing("\x01missing");

bool HasSeparator(const std::string& path)
{
    return path.find_first_of("\\/") != std::string::npos;
}

std::string FileInDir(const std::string& dir, const char* name)
{
    return JoinPath(dir.empty() ? WorkDir : dir, name);
}

void ReadProgramSection(TAsciiIniFile& ini)
{
    SignTime = std::clamp(ini.ReadInteger("program", "signtime", 0), 0, 24);
    CfgReadSem = ini.ReadString("program", "CfgReadSem", "");
    EndSem = ini.ReadString("program", "EndSem", "");
    // A bare name lies in the start directory; an empty one means no end semaphore.
    if (!EndSem.empty() && !HasSeparator(EndSem))
        EndSem = JoinPath(WorkDir, EndSem);
    LogPathName = FileInDir(ini.ReadString("program", "LogPath", WorkDir), "velkodar.log");
    PIDPathName = FileInDir(ini.ReadString("program", "PIDPath", WorkDir), "velkodar.pid");
    MissPathName = FileInDir(ini.ReadString("program", "MissPath", WorkDir), "velkodar.mis");
    Editor = ini.ReadString("program", "Editor", "tedit.exe");
    CheckConfig = ini.ReadBool("program", "CheckConfig", true);
}

void ReadScreenSection(TAsciiIniFile& ini)
{
    TextColor = ini.ReadInteger("screen", "TextColor", 7);
    InfoColor = ini.ReadInteger("screen", "InfoColor", 14);
    WarnColor = ini.ReadInteger("screen", "WarnColor", 12);
    BackColor = ini.ReadInteger("screen", "BackColor", 1);
    LargeScreen = ini.ReadBool("screen", "LargeScreen", true);
    SmallScreen = ini.ReadBool("screen", "SmallScreen", false);
    if (LargeScreen && SmallScreen)
        SmallScreen = false;
    if (!LargeScreen && !SmallScreen)
        LargeScreen = true;
}

void ReadInternetSection(TAsciiIniFile& ini)
{
    EmailOnEnd = ini.ReadBool("internet", "EmailOnEnd", false);
    EmailOnTrap = ini.ReadBool("internet", "EmailOnTrap", false);
    EmailOnStart = ini.ReadBool("internet", "EmailOnStart", false);
    EmailLog = ini.ReadBool("internet", "EmailLog", false);
    EmailTo = ini.ReadString("internet", "EmailTo", "");
    EmailFrom = ini.ReadString("internet", "EmailFrom", "");
    EmailPrgParam = ini.ReadString("internet", "EmailPrgParam", "");
    EmailPrg = ini.ReadString("internet", "EmailPrg", "");
}

void LoadKillList()
{
    std::vector<std::string> lines;
    if (ReadTextLines(KillListFile, lines))
        KillList = std::move(lines);
    else
        Trace(1, "  cannot load KillListFile from file " + KillListFile);
}

void ReadShutdownSection(TAsciiIniFile& ini)
{
    KillListFile = ini.ReadString("shutdown", "ShutdownKillListFile", "kill");
    LoadKillList();
    Shutdown = ini.ReadBool("shutdown", "Shutdown", false);
    if (KillObj) {
        KillObj->KillProgram = ini.ReadString("shutdown", "KillProgram", "kill.exe");
        KillObj->KillParameter = ini.ReadString("shutdown", "KillParameter", "");
    }
    ShutdownProgram = ini.ReadString("shutdown", "ShutdownProgram", "shutdown.exe");
}

// One of the four time and date keys: a bad text becomes the event's error.
void ReadMoment(TAsciiIniFile& ini, const std::string& section, const char* key, bool isDate, TDateTime& field,
    TEvent& event, const char* errorName)
{
    const std::string text = ini.ReadString(section, key, kMissing);
    try {
        if (text == kMissing)
            field = 0.0; // a missing key is day zero or midnight
        else
            field = isDate ? TolerantStrToDate(text) : TolerantStrToTime(text);
    } catch (const EConvertError&) {
        field = -1.0;
        event.HasError = true;
        event.ErrorText = std::string("cannot interpret ") + errorName;
        Trace(2, std::string("  cannot convert ") + errorName + ".");
    }
}

void NormaliseIntervals(TEvent& e)
{
    if (e.RunEveryXMin > 0 && e.RunEveryXDay > 0) {
        e.RunEveryXDay = 0;
        e.RunEveryXMon = 0;
    }
    if (e.RunEveryXMin == 0 && e.RunEveryXDay > 0 && e.RunEveryXMon > 0)
        e.RunEveryXMon = 0;
}

std::unique_ptr<TEvent> ReadEvent(TAsciiIniFile& ini, int n)
{
    const std::string s = "Event " + std::to_string(n);
    Trace(2, "  reading " + s);
    auto e = std::make_unique<TEvent>();
    e->Name = ini.ReadString(s, "Name", "default").substr(0, MaxNameLength);
    e->Program = ini.ReadString(s, "Program", "");
    e->Parameters = ini.ReadString(s, "Parameters", "");
    const std::string type = ini.ReadString(s, "Type", "f");
    e->Type = type.empty() ? "f" : type.substr(0, 1);
    e->RunEveryXMin = ini.ReadInteger(s, "RunEveryXMin", 0);
    e->RunEveryXHour = ini.ReadInteger(s, "RunEveryXHour", 0);
    e->RunEveryXDay = ini.ReadInteger(s, "RunEveryXDay", 0);
    e->RunEveryXMon = ini.ReadInteger(s, "RunEveryXMon", 0);
    e->SemPath = ini.ReadString(s, "SemPath", "");
    e->DelSemAfterStart = ini.ReadBool(s, "DelSemAfterStart", false);
    e->DenyPath = ini.ReadString(s, "DenyPath", "");
    ReadMoment(ini, s, "DoNotRunFrom", false, e->DoNotRunFrom, *e, "DoNotRunFrom");
    ReadMoment(ini, s, "DoNotRunUntil", false, e->DoNotRunUntil, *e, "DoNotRunUntil");
    e->SemDelay = ini.ReadInteger(s, "SemDelay", 0);
    ReadMoment(ini, s, "Time", false, e->ETime, *e, "ETime");
    e->RunSemOnly = ini.ReadBool(s, "RunSemOnly", false);
    ReadMoment(ini, s, "Date", true, e->EDate, *e, "EDate");
    e->RunDaily = ini.ReadBool(s, "RunDaily", false);
    if (e->RunDaily)
        e->EDate = Date();
    for (int d = 1; d <= 7; ++d)
        e->RunOnDays[d] = ini.ReadBool(s, ShortDayName(d), true);
    e->Log = ini.ReadBool(s, "Log", true);
    e->Min = ini.ReadBool(s, "Min", false);
    e->Unmissable = ini.ReadBool(s, "Unmissable", false);
    e->RunAtStartup = ini.ReadBool(s, "RunAtStartup", false);
    e->RunAtEnd = ini.ReadBool(s, "RunAtEnd", false);
    e->RunAtMonUltimo = ini.ReadBool(s, "RunAtMonUltimo", false);
    e->Related = ini.ReadBool(s, "Related", false);
    e->DateTimeListFile = JoinPath(WorkDir, "e" + std::to_string(n) + "list.vkd");
    NormaliseIntervals(*e);
    return e;
}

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
        e.Parameters = "/c  \"" + e.Program + " " + e.Parameters + "\"";
        e.Program = JoinPath(dir, comspec);
    }
    if (UpperStr(e.Program).find(".BTM") != std::string::npos &&
        UpperStr(comspec).find("4OS2.EXE") != std::string::npos) {
        SplitPath(e.Program, dir, name);
        e.Parameters = e.Program + " " + e.Parameters;
        e.Program = JoinPath(dir, comspec);
    }
}

void ProofEmail()
{
    Trace(2, "proofing email feature");
    if (EmailTo.empty() && (EmailOnEnd || EmailOnTrap || EmailOnStart || EmailLog)) {
        EmailOnEnd = EmailOnTrap = EmailOnStart = EmailLog = false;
        Con().WriteLn();
        Con().ClrEol();
        Con().WriteLn("Error: no email receiver specified. Emailing disabled. ");
        Trace(2, "no email receiver, emailing disabled");
        LastKey = Countdown(10);
        Con().WriteLn();
    }
    if (EmailFrom.empty())
        EmailFrom = std::string("Velkodar ") + VersionText;
}

} // namespace

void CfgReadProof(TEventSlots& table, int count)
{
    Trace(1, "Entry: CfgReadProof");
    const std::string comspec = CommandProcessorName();
    Trace(2, "COMPSEC points to " + comspec);
    for (int n = 1; n <= count; ++n) {
        Trace(2, "proofing event no " + std::to_string(n));
        ProofBatchFile(*table[n], comspec);
    }
    ProofEmail();
    Trace(1, "Done: CfgReadProof");
}

void CfgReadProofEvents(TEventSlots& table, int count)
{
    Trace(1, "Entry: CfgReadProofEvents");
    for (int n = 1; n <= count; ++n) {
        table[n]->ProofConfig();
        table[n]->UpdateNextStart();
    }
}

namespace {

std::unique_ptr<TAsciiIniFile> OpenConfig()
{
    Trace(2, "  creating instance for config file");
    return std::make_unique<TAsciiIniFile>(CfgPathName, TIniVariant::Daemon);
}

void ReadSettingsAndEvents(TAsciiIniFile& ini)
{
    Trace(2, "  reading global settings...");
    ReadProgramSection(ini);
    ReadScreenSection(ini);
    ReadInternetSection(ini);
    ReadShutdownSection(ini);
    Trace(2, "  reading no of events");
    // The table holds events 1 to 99; a negative count reads none.
    const int count = std::clamp(ini.ReadInteger("Events", "NoOfEvents", 0), 0, MaxEvents);
    Trace(2, "  reading events...");
    TEventSlots fresh;
    for (int n = 1; n <= count; ++n)
        fresh[n] = ReadEvent(ini, n);
    Trace(3, "  LogPathName=" + LogPathName);
    Trace(3, "  PIDPathName=" + PIDPathName);
    Trace(3, "  MissPathName=" + MissPathName);
    Trace(2, "  destroying instance of config file");
    CfgReadProof(fresh, count);
    CfgReadProofEvents(fresh, count);
    EventTable.Replace(std::move(fresh), count);
    Trace(1, "Done: CfgRead");
}

} // namespace

void CfgRead()
{
    Trace(1, "Entry: CfgRead");
    LoggingEnabled = true;
    const auto ini = OpenConfig();
    ReadSettingsAndEvents(*ini);
}

bool CfgReadAgain()
{
    Trace(1, "Entry: CfgRead");
    std::unique_ptr<TAsciiIniFile> ini;
    try {
        ini = OpenConfig();
    } catch (const EIniFileError&) {
        Trace(1, "  cannot open config file, keeping the configuration in use");
        return false;
    }
    if (!ini->FileRead()) {
        Trace(1, "  config file missing, keeping the configuration in use");
        return false;
    }
    LoggingEnabled = true;
    ReadSettingsAndEvents(*ini);
    return true;
}
