#include "UEnd.h"

#include "Clock.h"
#include "Console.h"
#include "Files.h"
#include "Sessions.h"
#include "ShellWords.h"
#include "UGlobals.h"
#include "UMail.h"
#include "UMissed.h"
#include "UReports.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "UWaits.h"
#include "Uerror.h"
#include "Ulog.h"

#include <string>

std::unique_ptr<TOS2Kill> KillObj;

namespace {

constexpr int kMarkedStartPauseMs = 500;
constexpr int kMailHandOverMs = 30000;

void DeletePIDFile()
{
    LogLine('+', "deleting pid file: " + PIDPathName);
    DeleteFileCode(PIDPathName);
}

void SayGoodbye()
{
    TConsole& con = Con();
    con.WriteLn();
    con.WriteLn("Goodbye.");
    con.WriteLn("Hope to see you again soon :-).");
    con.WriteLn();
}

void KillEntry(const std::string& entry)
{
    if (KillObj && KillObj->Kill(entry)) {
        Trace(1, "  killed " + entry + " ok.");
        LogLine('+', "killed " + entry + " ok.");
    } else {
        Trace(1, "  cannot kill " + entry + ".");
        LogLine('+', "cannot kill " + entry + ".");
    }
}

void RunShutdownProgram()
{
    Con().Write("executing " + ShutdownProgram + "...");
    const TRunResult result = RunAndWait(ShutdownProgram, "", false);
    CheckBreak();
    if (result.Succeeded()) {
        Con().WriteLn("ok.");
        LogLine('+', ShutdownProgram + " executed ok.");
        Trace(1, "  " + ShutdownProgram + " executed ok.");
    } else {
        Con().WriteLn("failed.");
        LogLine('+', ShutdownProgram + " failed.");
        Trace(1, "  " + ShutdownProgram + " failed.");
    }
}

// Frees what only the main thread uses. The log and the trace stay until the process has ended:
// start threads and mail threads are not waited for and may still be writing to them.
void FreeGlobalObjects(int code)
{
    KillList.clear();
    KillObj.reset();
    Trace(1, "destroying stderr, then done with errorlevel " + std::to_string(code));
}

} // namespace

void StartMarkedEvents(bool TEvent::*mark, const std::string& when, void (*log)(char, const std::string&))
{
    for (int n = 1; n <= EventTable.Count(); ++n) {
        TEvent& event = EventTable.At(n);
        if (!(event.*mark))
            continue;
        log('+', "starting event " + event.Name + " " + when + ".");
        Con().WriteLn("starting event " + event.Name + ".");
        event.Start();
        Pause(kMarkedStartPauseMs);
    }
}

bool TOS2Kill::Kill(const std::string& target)
{
    // The name comes from the kill list file: one word, whatever it holds.
    const bool ok = RunAndWait(KillProgram, KillParameter + " " + ShellWord(target), false).Succeeded();
    CheckBreak();
    return ok;
}

void EndProgram(int code)
{
    Trace(1, "Entry: EndProgram");
    Con().SetMode(SavedLastMode);
    Con().ClrScr();
    StartMarkedEvents(&TEvent::RunAtEnd, "at program end", LogLine);
    DeletePIDFile();
    Con().SetCursorVisible(true);
    Con().GotoXY(1, Con().Lines() - 3);
    WriteUnmissableEvents();
    SayGoodbye();
    if (Shutdown)
        ShutdownOS2();
    LogLine('+', "done.");
    LogLine('=', "Thank you for using me.");
    LogLine('=', "");
    if (EmailOnEnd)
        SendEmail(EmailTo, EmailFrom, "Velkodar shut down.", "Someone or something ends me.");
    // Mails under way are handed over to their mail program before the process ends.
    WaitForMails(kMailHandOverMs);
    CheckBreak();
    FreeGlobalObjects(code);
    // Each mail file belongs to its mail thread, which deletes it: nothing is left to delete here.
    ExitProgram(code);
}

void ShutdownOS2()
{
    Trace(1, "Entry: ShutdownOS2");
    for (const auto& entry : KillList)
        if (UpperStr(entry).find(".EXE") != std::string::npos)
            KillEntry(entry);
    Trace(1, "  asking OS/2 to do a shutdown...");
    LogLine('+', "asking OS/2 to do a shutdown...");
    RunShutdownProgram();
    Trace(1, "Done: ShutdownOS2");
}
