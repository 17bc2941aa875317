#include "UStartup.h"

#include "Clock.h"
#include "Console.h"
#include "CountrySettings.h"
#include "Files.h"
#include "Paths.h"
#include "UConfig.h"
#include "UDaemon.h"
#include "UEnd.h"
#include "UKeys.h"
#include "UMail.h"
#include "UPrompts.h"
#include "UScreens.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "UWaits.h"
#include "Uerror.h"
#include "Ulog.h"

namespace {

// Puts the normal text colour back, so callers need not. Until the configuration has been read,
// both colours are the defaults of TSettings.
void WarnLines(const TSettings& settings, const std::vector<std::string>& lines)
{
    Con().TextColor(settings.WarnColor);
    for (const auto& line : lines)
        Con().WriteLn(line);
    Con().TextColor(settings.TextColor);
}

// The value is joined to its switch: "-cmy.cfg" sets the path "my.cfg", and a bare "-c" sets an
// empty one. For "-d" only the third character counts: "-d3" gives level 3, "-d0" level 0, "-d12"
// level 1, and "-d" or "-dx" level 1.
void ReadOneArgument(TDaemon& daemon, const std::string& arg)
{
    const std::string head = arg.substr(0, 2);
    if (head == "-c")
        daemon.Paths.CfgPathName = arg.size() > 2 ? arg.substr(2) : "";
    if (head == "-d")
        DebugTrace().DebugLevel = arg.size() > 2 && arg[2] >= '0' && arg[2] <= '9' ? arg[2] - '0' : 1;
    if (head == "/?" || head == "-?" || arg == "?")
        ShowUsage();
}

void ExitUnlessFound(TDaemon& daemon, bool found)
{
    // A reference to the path as FindCfgFile left it in Init, so the messages and the file check
    // use that same path.
    const std::string& cfgPath = daemon.Paths.CfgPathName;
    if (!found) {
        WarnLines(daemon.Settings,
            { "", "Configurationfile " + cfgPath + " does not exist in this directory",
                "or the etc-directory. Program terminated.",
                "You can create a configuration with vkdsetup.exe or manually with",
                "any text editor. Please refer to the html documentation for details.", "" });
        ExitProgram(1);
    }
    const TFileInfo info = StatFile(cfgPath);
    // Records time, size and presence of the file before its content is read for the first time.
    daemon.Status.CfgFileInfo = { info.MTimeNs, info.Size, info.Found };
    std::string dir, name;
    SplitPath(cfgPath, dir, name);
    Trace(2, "FindFirst: configfile.name = " + name + " size = " + std::to_string(info.Size));
}

} // namespace

void ReadCommandLine(TDaemon& daemon, const std::vector<std::string>& args)
{
    // Fewer than two arguments are fine. When both set the same value the second wins: "-d2" then
    // "-d5" gives level 5.
    for (size_t i = 0; i < args.size() && i < 2; ++i)
        ReadOneArgument(daemon, args[i]);
}

void Init(TDaemon& daemon, const std::vector<std::string>& args)
{
    Con().WriteLn();
    Con().WriteLn(std::string("Velkodar version ") + VersionText + ".");
    Con().WriteLn("init...");
    // Created before the command line can raise the debug level, so it is in place for the traces
    // that follow.
    DebugTrace().StdErr = std::make_unique<TStdErr>();
    TStatus& status = daemon.Status;
    status.ProcessId = GetProcessId();
    int h, m, s, ms;
    DecodeTime(Now(), h, m, s, ms);
    // Only the hour of the start is kept; minutes, seconds and milliseconds are dropped.
    status.SignHour = h;
    // Must precede the warnings below, which take their colours from these settings.
    daemon.Settings = TSettings {};
    daemon.Log.LoggingEnabled = false;
    status.LastKey = ' ';
    status.LogMailSent = false;
    status.SavedLastMode = Con().Lines();
    TPaths& paths = daemon.Paths;
    // The working directory comes first because the log, pid and miss paths are built from it.
    paths.WorkDir = GetCurrentDir();
    paths.LogPathName = JoinPath(paths.WorkDir, "velkodar.log");
    paths.PIDPathName = JoinPath(paths.WorkDir, "velkodar.pid");
    paths.MissPathName = JoinPath(paths.WorkDir, "velkodar.mis");
    // A default only: it has to be set before ReadCommandLine, or it would overwrite the name
    // given with "-c".
    paths.CfgPathName = "velkodar.cfg";
    Con().TextColor(7);
    status.DetailView = false;
    ReadCommandLine(daemon, args);
    status.StartTime = Now();
    Con().WriteLn("checking debug mode...");
    const int debugLevel = DebugTrace().DebugLevel;
    if (debugLevel >= 1) {
        const std::string level = std::to_string(debugLevel);
        Con().TextColor(daemon.Settings.WarnColor);
        Con().WriteLn("  Velkodar debug mode level " + level + " enabled. Out goes to stderr...");
        Con().TextColor(daemon.Settings.TextColor);
        Trace(1, "Velkodar debug mode level " + level + " enabled.");
        Trace(1,
            std::string("DateSeparator is: ") + Country().DateSeparator +
                " TimeSeparator is: " + Country().TimeSeparator);
    }
    // The search runs after the command line so that it looks for the chosen file; the path is
    // traced before a failed search ends the process.
    const bool found = FindCfgFile(paths.CfgPathName);
    Trace(1, "CfgPathName is: " + paths.CfgPathName);
    Trace(1, "my dir is " + paths.WorkDir);
    ExitUnlessFound(daemon, found);
    Con().WriteLn("reading config " + paths.CfgPathName + "...");
}

void ReadFirstConfig(TDaemon& daemon)
{
    ShowConfigNotices(daemon, LoadConfig(ConfigTargetOf(daemon)));
}

void InitLogFile(TDaemon& daemon)
{
    Trace(1, "initialising log file...");
    const TSettings& settings = daemon.Settings;
    TLog& log = daemon.Log;
    // Starts as false, so logging is kept only when the TLogfile constructor reports success
    // through this reference.
    bool ok = false;
    log.LogFile = std::make_unique<TLogfile>(daemon.Paths.LogPathName, "VKD", ok);
    if (!ok) {
        Con().TextColor(settings.WarnColor);
        Con().WriteLn("I was NOT able to create LogFile: " + daemon.Paths.LogPathName);
        Con().WriteLn("Logging disabled.");
        Con().Write("Waiting... ");
        // A missing log file does not stop the daemon: logging goes off and start-up continues
        // after a short countdown.
        log.LoggingEnabled = false;
        daemon.Status.LastKey = Countdown(daemon.CheckBreak, 2);
        Con().TextColor(settings.TextColor);
        Trace(2, "cannot init logfile.");
    } else {
        Trace(2, "logfile init ok.");
    }
    log.Line('+', std::string("Version ") + VersionText + " started.");
    log.Line('+', "my process id is: " + std::to_string(daemon.Status.ProcessId) + ".");
}

void CheckForEvents(TDaemon& daemon)
{
    Trace(1, "Entry: CheckForEvents");
    if (daemon.EventTable.Count() > 0)
        return;
    Trace(2, "There are no events! Terminating...");
    // Written with Always, not Line, as this is the last word on why the daemon ends.
    daemon.Log.Always('!', "no event specified... ");
    daemon.Log.Always('!', "Hey, what do you think should I do without any event?");
    daemon.Log.Always('!', "I terminate now.");
    Con().WriteLn("You have no event specified.");
    Con().WriteLn("Terminating...");
    // Leaves the message on the screen for a while before the program ends with code 1, the same
    // code as for a missing configuration file.
    daemon.Status.LastKey = Countdown(daemon.CheckBreak, 10);
    EndProgram(daemon, 1);
}

void ShowStartScreen(TDaemon& daemon)
{
    TConsole& con = Con();
    const TSettings& settings = daemon.Settings;
    const std::uint32_t processId = daemon.Status.ProcessId;
    con.ClrScr();
    if (settings.EmailOnStart)
        SendEmail(
            MailerOf(daemon), settings.EmailTo, settings.EmailFrom, "Velkodar started. ", "Yo, I'm up and running.");
    int major, minor;
    GetSystemVersion(major, minor);
    con.GotoXY(1, 10);
    con.TextColor(settings.InfoColor);
    con.WriteLn(std::string("  Welcome to Velkodar ") + VersionText + ".");
    con.WriteLn("  You run famous OS/2 version: " + std::to_string(major) + "." + std::to_string(minor));
    con.WriteLn("  I got the process id       : " + std::to_string(processId));
    con.WriteLn();
    con.TextColor(12);
    con.WriteLn();
    con.WriteLn("  This is beta testing software. Use with care.");
    con.WriteLn("  Do NOT, repeat NOT use it for other that testing purposes!");
    con.WriteLn();
    con.Write("  press any key to continue or wait...");
    daemon.Status.LastKey = Countdown(daemon.CheckBreak, 10);
    con.TextColor(settings.TextColor);
}

void CreatePIDFile(TDaemon& daemon)
{
    Trace(1, "Entry: CreatePIDFile");
    // The file holds the decimal id and a line end: process 1234 gives "1234" and CR LF. A failure
    // is shown and logged, but start-up goes on.
    if (!WriteWholeFile(daemon.Paths.PIDPathName, std::to_string(daemon.Status.ProcessId) + "\r\n")) {
        ShowMessageWait(daemon.CheckBreak, "cannot create pid file!", 3);
        daemon.Log.Line('!', "cannot create pid file!");
        Trace(2, "cannot create pid file!");
    } else {
        Trace(2, "created ok.");
    }
    Trace(1, "Done: CreatePIDFile");
}

void RunEventsAtStartup(TDaemon& daemon)
{
    Trace(1, "Entry: RunEventsAtStartup");
    std::atomic<bool>& enabled = daemon.Log.LoggingEnabled;
    // A copy of the value, while enabled refers to the live flag. Restoring the copy, not true,
    // keeps logging off when InitLogFile has turned it off.
    const bool logging = enabled;
    enabled = false;
    // Logging is switched off at this point, hence the start lines are handed TLog::Always as
    // their writer.
    StartMarkedEvents(daemon, &TEvent::RunAtStartup, "at startup", &TLog::Always);
    enabled = logging;
}
