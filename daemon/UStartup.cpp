#include "UStartup.h"

#include "Clock.h"
#include "Console.h"
#include "CountrySettings.h"
#include "Files.h"
#include "Paths.h"
#include "UEnd.h"
#include "UGlobals.h"
#include "UMail.h"
#include "UPrompts.h"
#include "UScreens.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "UWaits.h"
#include "Uerror.h"
#include "Ulog.h"

namespace {

void WarnLines(const std::vector<std::string>& lines)
{
    Con().TextColor(WarnColor);
    for (const auto& line : lines)
        Con().WriteLn(line);
    Con().TextColor(TextColor);
}

void ReadOneArgument(const std::string& arg)
{
    const std::string head = arg.substr(0, 2);
    if (head == "-c")
        CfgPathName = arg.size() > 2 ? arg.substr(2) : "";
    if (head == "-d")
        DebugLevel = arg.size() > 2 && arg[2] >= '0' && arg[2] <= '9' ? arg[2] - '0' : 1;
    if (head == "/?" || head == "-?" || arg == "?")
        ShowUsage();
}

void ExitUnlessFound(bool found)
{
    if (!found) {
        WarnLines({ "", "Configurationfile " + CfgPathName + " does not exist in this directory",
            "or the etc-directory. Program terminated.",
            "You can create a configuration with vkdsetup.exe or manually with",
            "any text editor. Please refer to the html documentation for details.", "" });
        ExitProgram(1);
    }
    const TFileInfo info = StatFile(CfgPathName);
    CfgFileInfo = { info.MTimeNs, info.Size, info.Found };
    std::string dir, name;
    SplitPath(CfgPathName, dir, name);
    Trace(2, "FindFirst: configfile.name = " + name + " size = " + std::to_string(info.Size));
}

} // namespace

void ReadCommandLine(const std::vector<std::string>& args)
{
    for (size_t i = 0; i < args.size() && i < 2; ++i)
        ReadOneArgument(args[i]);
}

void Init(const std::vector<std::string>& args)
{
    Con().WriteLn();
    Con().WriteLn(std::string("Velkodar version ") + VersionText + ".");
    Con().WriteLn("init...");
    StdErr = std::make_unique<TStdErr>();
    KillList.clear();
    KillObj = std::make_unique<TOS2Kill>();
    ProcessId = GetProcessId();
    int h, m, s, ms;
    DecodeTime(Now(), h, m, s, ms);
    SignHour = h;
    ResetSettings();
    SavedLastMode = Con().Lines();
    WorkDir = GetCurrentDir();
    LogPathName = JoinPath(WorkDir, "velkodar.log");
    PIDPathName = JoinPath(WorkDir, "velkodar.pid");
    MissPathName = JoinPath(WorkDir, "velkodar.mis");
    CfgPathName = "velkodar.cfg";
    Con().TextColor(7);
    DetailView = false;
    ReadCommandLine(args);
    StartTime = Now();
    Con().WriteLn("checking debug mode...");
    if (DebugLevel >= 1) {
        const std::string level = std::to_string(DebugLevel);
        Con().TextColor(WarnColor);
        Con().WriteLn("  Velkodar debug mode level " + level + " enabled. Out goes to stderr...");
        Con().TextColor(TextColor);
        Trace(1, "Velkodar debug mode level " + level + " enabled.");
        Trace(1,
            std::string("DateSeparator is: ") + Country().DateSeparator +
                " TimeSeparator is: " + Country().TimeSeparator);
    }
    const bool found = FindCfgFile(CfgPathName);
    Trace(1, "CfgPathName is: " + CfgPathName);
    Trace(1, "my dir is " + WorkDir);
    ExitUnlessFound(found);
    Con().WriteLn("reading config " + CfgPathName + "...");
}

void InitLogFile()
{
    Trace(1, "initialising log file...");
    bool ok = false;
    LogFile = std::make_unique<TLogfile>(LogPathName, "VKD", ok);
    if (!ok) {
        Con().TextColor(WarnColor);
        Con().WriteLn("I was NOT able to create LogFile: " + LogPathName);
        Con().WriteLn("Logging disabled.");
        Con().Write("Waiting... ");
        LoggingEnabled = false;
        LastKey = Countdown(2);
        Con().TextColor(TextColor);
        Trace(2, "cannot init logfile.");
    } else {
        Trace(2, "logfile init ok.");
    }
    LogLine('+', std::string("Version ") + VersionText + " started.");
    LogLine('+', "my process id is: " + std::to_string(ProcessId) + ".");
}

void CheckForEvents()
{
    Trace(1, "Entry: CheckForEvents");
    if (EventTable.Count() > 0)
        return;
    Trace(2, "There are no events! Terminating...");
    LogAlways('!', "no event specified... ");
    LogAlways('!', "Hey, what do you think should I do without any event?");
    LogAlways('!', "I terminate now.");
    Con().WriteLn("You have no event specified.");
    Con().WriteLn("Terminating...");
    LastKey = Countdown(10);
    EndProgram(1);
}

void ShowStartScreen()
{
    TConsole& con = Con();
    con.ClrScr();
    if (EmailOnStart)
        SendEmail(EmailTo, EmailFrom, "Velkodar started. ", "Yo, I'm up and running.");
    int major, minor;
    GetSystemVersion(major, minor);
    con.GotoXY(1, 10);
    con.TextColor(InfoColor);
    con.WriteLn(std::string("  Welcome to Velkodar ") + VersionText + ".");
    con.WriteLn("  You run famous OS/2 version: " + std::to_string(major) + "." + std::to_string(minor));
    con.WriteLn("  I got the process id       : " + std::to_string(ProcessId));
    con.WriteLn();
    con.TextColor(12);
    con.WriteLn();
    con.WriteLn("  This is beta testing software. Use with care.");
    con.WriteLn("  Do NOT, repeat NOT use it for other that testing purposes!");
    con.WriteLn();
    con.Write("  press any key to continue or wait...");
    LastKey = Countdown(10);
    con.TextColor(TextColor);
}

void CreatePIDFile()
{
    Trace(1, "Entry: CreatePIDFile");
    if (!WriteWholeFile(PIDPathName, std::to_string(ProcessId) + "\r\n")) {
        ShowMessageWait("cannot create pid file!", 3);
        LogLine('!', "cannot create pid file!");
        Trace(2, "cannot create pid file!");
    } else {
        Trace(2, "created ok.");
    }
    Trace(1, "Done: CreatePIDFile");
}

void RunEventsAtStartup()
{
    Trace(1, "Entry: RunEventsAtStartup");
    const bool logging = LoggingEnabled;
    LoggingEnabled = false;
    StartMarkedEvents(&TEvent::RunAtStartup, "at startup", LogAlways);
    LoggingEnabled = logging;
}
