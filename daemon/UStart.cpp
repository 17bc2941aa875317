#include "UStart.h"

#include "Clock.h"
#include "Files.h"
#include "Paths.h"
#include "Sessions.h"
#include "ShellWords.h"
#include "UDaemon.h"
#include "UEventTable.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "Uerror.h"
#include "Ulog.h"

#include <exception>
#include <sstream>
#include <thread>

namespace {

constexpr const char* kDetachTitle = "Velkodar starting a detached program";
constexpr int kMinuteMs = 60000;

// The copy keeps the thread independent of later changes to the event. Overlong texts are cut, not
// refused, and an empty type becomes 'f', which RunStart treats as an ordinary session.
TStartData CopyStartData(const TEvent& e)
{
    TStartData data;
    data.Name = e.Name.substr(0, MaxNameLength);
    data.Program = e.Program.substr(0, MaxTextLength);
    data.Parameters = e.Parameters.substr(0, MaxTextLength);
    data.SemPath = e.SemPath.substr(0, MaxTextLength);
    data.Type = e.Type.empty() ? 'f' : e.Type[0];
    data.Log = e.Log;
    data.SemSeen = e.SemSeen;
    data.Min = e.Min;
    data.Related = e.Related;
    data.DelSemAfterStart = e.DelSemAfterStart;
    data.SemDelay = e.SemDelay;
    return data;
}

// A start line: only when the event logs and logging is enabled.
void StartLog(TLog& log, const TStartData& data, char kind, const std::string& text)
{
    if (data.Log)
        log.Line(kind, text);
}

// Looks at the file itself, not at SemSeen, so a semaphore that happens to exist during a timed
// start is also logged and, with DelSemAfterStart, deleted.
void HandleStartSemaphore(TLog& log, const TStartData& data)
{
    if (!FileFound(data.SemPath))
        return;
    StartLog(log, data, '+', "detected semaphore: " + data.SemPath);
    if (data.DelSemAfterStart) {
        StartLog(log, data, '+', "deleted semaphore: " + data.SemPath);
        DeleteFileCode(data.SemPath); // a failure is not reported
    }
}

void WaitSemaphoreDelay(TLog& log, const TStartData& data)
{
    // SemSeen is the value copied when the thread was started, so a purely timed start is not
    // delayed.
    if (data.SemDelay <= 0 || !data.SemSeen)
        return;
    StartLog(log, data, '+',
        "starting event " + data.Name + " in " + std::to_string(data.SemDelay) +
            (data.SemDelay == 1 ? " minute..." : " minutes..."));
    // A delay of 3 gives three sleeps of 60000 ms. One product in 32-bit int would overflow above
    // 35791 minutes.
    for (std::int32_t minute = 0; minute < data.SemDelay; ++minute)
        SleepMs(kMinuteMs);
}

// Looks the event up by name because its slot can change while the thread runs, for instance when
// the table is sorted.
void WriteBack(TEventTable& table, const std::string& name, std::int32_t sessionId)
{
    table.WithEvent(name, [sessionId](TEvent& live) {
        live.LastSessID = sessionId;
        // Schedule takes a semaphore as new only while SemSeen is false; clearing it lets the next
        // file start the event again.
        if (live.DelSemAfterStart)
            live.SemSeen = false;
    });
}

void StartAsSession(const TStarts& starts, const TStartData& data)
{
    TLog& log = starts.Log;
    std::int32_t sessionId = 0;
    std::string message;
    if (StartSession(data.Type, data.Name, data.Program, data.Parameters, data.Min, data.Related, sessionId, message)) {
        StartLog(log, data, '+', message);
        WriteBack(starts.Table, data.Name, sessionId);
    } else {
        log.Line('!', "Event " + data.Name + " error: " + message);
    }
}

void RunStart(const TStarts& starts, const TStartData& data)
{
    TLog& log = starts.Log;
    HandleStartSemaphore(log, data);
    WaitSemaphoreDelay(log, data);
    StartLog(log, data, '+', "StartEvent: " + data.Name + ", day: " + DayName(DayOfWeek(Date()) - 1));
    StartLog(log, data, '=', "Program   : " + data.Program);
    StartLog(log, data, '=', "Parameters: " + data.Parameters);
    if (data.Type == 's') {
        OpenWPSObject(data.Program);
    } else if (data.Type == 't') {
        std::int32_t sessionId = 0;
        std::string message;
        StartSession('f', kDetachTitle, "cmd.exe", "/c detach " + data.Program + " " + data.Parameters, true,
            data.Related, sessionId, message);
    } else {
        StartAsSession(starts, data);
    }
}

// The last word of a start thread that failed inside: a log line when the log can take it.
void ReportStartFailure(TLog& log, const std::string& name, const std::string& what)
{
    try {
        log.Line('!', "Event " + name + " error: " + what);
    } catch (...) {
        // The log itself failed; nothing is left to tell it to.
    }
}

// Judges the name part only, so a directory followed by nothing, blanks or tabs counts as no
// program.
bool IsEmptyName(const std::string& program)
{
    std::string dir, name;
    SplitPath(program, dir, name);
    return name.find_first_not_of(" \t") == std::string::npos;
}

std::string BadCommandMessage(const std::string& parameters, const std::string& detail)
{
    // The parameters are split again just to tell unbalanced quotes from the other causes of a bad
    // command.
    if (!SplitShellWords(parameters))
        return "Error: unbalanced quotes in parameters: " + parameters;
    return "Error: cannot run the command: " + detail;
}

std::string ThreadIdText(const std::thread::id& id)
{
    std::ostringstream out;
    out << id;
    return out.str();
}

} // namespace

TStarts StartsOf(TDaemon& daemon)
{
    return { daemon.Log, daemon.EventTable, daemon.Threads };
}

void StartEvent(const TStarts& starts, TStartData data)
{
    try {
        RunStart(starts, data);
    } catch (const std::exception& error) {
        ReportStartFailure(starts.Log, data.Name, error.what());
    } catch (...) {
        ReportStartFailure(starts.Log, data.Name, "unknown exception");
    }
}

void RunEvent(const TStarts& starts, const TEvent& event)
{
    Trace(1, "Entry: TEvent.Start, EName=" + event.Name);
    if (!event.Type.empty() && (event.Type[0] == 'k' || event.Type[0] == 'K')) {
        Trace(3, "  killing event " + event.Program);
        KillEvent(starts.Log, starts.Table, event.Program);
    } else {
        Trace(3, "  starting thread for " + event.Name);
        TStartData data = CopyStartData(event);
        try {
            const std::thread::id id = starts.Threads.Start(TThreadKind::Start,
                [starts, data = std::move(data)]() mutable { StartEvent(starts, std::move(data)); });
            Trace(3, "  Thread started, ID=" + ThreadIdText(id));
        } catch (const std::system_error& error) {
            starts.Log.Line('!', "Event " + event.Name + " error: cannot start thread: " + error.what());
        }
    }
    Trace(1, "Done: TEvent.Start");
}

// Every session type starts the same process session; title and min have no window here.
bool StartSession([[maybe_unused]] char type, [[maybe_unused]] const std::string& title, const std::string& program,
    const std::string& parameters, [[maybe_unused]] bool min, bool related, std::int32_t& sessionId,
    std::string& message)
{
    sessionId = 0;
    if (IsEmptyName(program)) {
        message = "Error: no program given.";
        return false;
    }
    std::string dir, name;
    SplitPath(program, dir, name);
    const TSessionResult result = StartProcessSession(dir, name, parameters, related);
    // Stands for result codes the switch does not name; the named cases overwrite it.
    message = "Error: undefined error by starting session.";
    switch (result.Code) {
    case 0:
        sessionId = static_cast<std::int32_t>(result.SessionId);
        message = related ? "Session started. SessionID is " + std::to_string(sessionId) + "."
                          : "Session started. Started as independet session. No PID returned.";
        return true;
    case kErrFileNotFound: message = "Error: file " + program + " not found."; break;
    case kErrPathNotFound: message = "cannot find dir: " + dir; break;
    case kErrBadCommand: message = BadCommandMessage(parameters, result.Message); break;
    default: break;
    }
    return false;
}

void KillEvent(TLog& log, TEventTable& table, const std::string& name)
{
    std::int32_t sessionId = 0;
    if (!table.WithEvent(name, [&sessionId](const TEvent& event) { sessionId = event.LastSessID; }))
        return;
    if (sessionId <= 0) {
        log.Always('!', "cannot kill event: no session ID.");
        return;
    }
    log.Always('+', "killing event " + name + "...");
    const int code = StopSession(static_cast<std::uint32_t>(sessionId));
    if (code == 0)
        log.Always('+', "event killed.");
    else
        log.Always('!', "cannot kill event :-(; DosStopSession returns: " + std::to_string(code));
}

bool OpenWPSObject(const std::string& id)
{
    return OpenDesktopObject(id);
}
