#include "UEnd.h"

#include "Clock.h"
#include "Console.h"
#include "Files.h"
#include "Sessions.h"
#include "UDaemon.h"
#include "UEventTable.h"
#include "UMail.h"
#include "UMissed.h"
#include "UStart.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "UWaits.h"
#include "Uerror.h"
#include "Ulog.h"

#include <string>

namespace {

constexpr int kMarkedStartPauseMs = 500;
// An upper limit, not a fixed delay: WaitForMails returns as soon as no mail thread runs, or on a
// break signal.
constexpr int kMailHandOverMs = 30000;

void DeletePIDFile(TDaemon& daemon)
{
    daemon.Log.Line('+', "deleting pid file: " + daemon.Paths.PIDPathName);
    // The result is dropped, so a pid file that cannot be deleted does not hold up the end.
    DeleteFileCode(daemon.Paths.PIDPathName);
}

void SayGoodbye()
{
    TConsole& con = Con();
    con.WriteLn();
    con.WriteLn("Goodbye.");
    con.WriteLn("Hope to see you again soon :-).");
    con.WriteLn();
}

void KillEntry(TDaemon& daemon, const std::string& entry)
{
    if (daemon.Settings.KillObj.Kill(entry, daemon.CheckBreak)) {
        Trace(1, "  killed " + entry + " ok.");
        daemon.Log.Line('+', "killed " + entry + " ok.");
    } else {
        Trace(1, "  cannot kill " + entry + ".");
        daemon.Log.Line('+', "cannot kill " + entry + ".");
    }
}

void RunShutdownProgram(TDaemon& daemon)
{
    const std::string& program = daemon.Settings.ShutdownProgram;
    Con().Write("executing " + program + "...");
    const TRunResult result = RunAndWait(program, "", false);
    daemon.CheckBreak();
    if (result.Succeeded()) {
        Con().WriteLn("ok.");
        daemon.Log.Line('+', program + " executed ok.");
        Trace(1, "  " + program + " executed ok.");
    } else {
        Con().WriteLn("failed.");
        daemon.Log.Line('+', program + " failed.");
        Trace(1, "  " + program + " failed.");
    }
}

} // namespace

void StartMarkedEvents(TDaemon& daemon, bool TEvent::*mark, const std::string& when, TLogWrite log)
{
    TEventTable& table = daemon.EventTable;
    for (int n = 1; n <= table.Count(); ++n) {
        TEvent& event = table.At(n);
        if (!(event.*mark))
            continue;
        (daemon.Log.*log)('+', "starting event " + event.Name + " " + when + ".");
        Con().WriteLn("starting event " + event.Name + ".");
        RunEvent(StartsOf(daemon), event);
        Pause(daemon.CheckBreak, kMarkedStartPauseMs);
    }
}

void EndProgram(TDaemon& daemon, int code)
{
    Trace(1, "Entry: EndProgram");
    const TSettings& settings = daemon.Settings;
    TLog& log = daemon.Log;
    Con().SetMode(daemon.Status.SavedLastMode);
    Con().ClrScr();
    StartMarkedEvents(daemon, &TEvent::RunAtEnd, "at program end", &TLog::Line);
    DeletePIDFile(daemon);
    Con().SetCursorVisible(true);
    Con().GotoXY(1, Con().Lines() - 3);
    WriteUnmissableEvents(daemon.Paths.MissPathName, daemon.EventTable, daemon.Log);
    SayGoodbye();
    if (settings.Shutdown)
        ShutdownOS2(daemon);
    log.Line('+', "done.");
    log.Line('=', "Thank you for using me.");
    log.Line('=', "");
    if (settings.EmailOnEnd)
        SendEmail(MailerOf(daemon), settings.EmailTo, settings.EmailFrom, "Velkodar shut down.",
            "Someone or something ends me.");
    // Mails under way are handed over to their mail program before the process ends.
    WaitForMails(daemon.Threads, kMailHandOverMs);
    daemon.CheckBreak();
    Trace(1, "destroying stderr, then done with errorlevel " + std::to_string(code));
    // Each mail file belongs to its mail thread, which deletes it: nothing is left to delete here.
    ExitProgram(code);
}

void ShutdownOS2(TDaemon& daemon)
{
    Trace(1, "Entry: ShutdownOS2");
    // ".EXE" may stand anywhere in the entry, in either letter case: "pulse.exe" is killed,
    // "pulse" is passed over.
    for (const auto& entry : daemon.Settings.KillList)
        if (UpperStr(entry).find(".EXE") != std::string::npos)
            KillEntry(daemon, entry);
    Trace(1, "  asking OS/2 to do a shutdown...");
    daemon.Log.Line('+', "asking OS/2 to do a shutdown...");
    RunShutdownProgram(daemon);
    Trace(1, "Done: ShutdownOS2");
}
