// Process creation and reaping behind the sessions: lookup, spawn, detach, wait, stop.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A program ready to run: its path and argument list (Argv[0] included). Code is not 0 when
// the command cannot be run; Message then says why where no code does.
struct TCommand {
    int Code = 0;
    std::string Message;
    std::string Path;
    std::vector<std::string> Argv;
    bool Detach = false;
};

// The executable file that a program name stands for. A name holding "/" is taken as a path
// (relative to Base); a bare name is looked up in Base, then along PATH (relative entries
// relative to Base). Base is an absolute directory; the empty text is the root.
std::optional<std::string> FindProgram(const std::string& base, const std::string& name);

struct TSpawnResult {
    int Code = 0; // 0, kErrFileNotFound or the errno value
    pid_t Pid = 0;
};

// Starts the command as a child in a session of its own, standard streams on /dev/null, Dir
// (empty: unchanged) as its current directory. The child is reaped when it ends; until then
// TerminateRelated reaches its process group.
TSpawnResult SpawnRelated(const TCommand& command, const std::string& dir);

// Starts the command the same way but detached: it is no child of this process. Returns 0
// once the program runs, else kErrFileNotFound or the errno value of the failed step.
int SpawnDetached(const TCommand& command, const std::string& dir);

struct TWaitResult {
    int Code = 0; // start result as for TSpawnResult
    int ExitCode = -1; // 128 + the signal number when a signal ended it
};

// Runs the command from the current directory and waits for its end. foregroundTerminal: the
// child keeps the standard streams and the session of this process, in a process group of its own
// that the terminal's foreground is given to while it runs (when this process holds it), and that
// is given back before the call returns. A break signal ends the wait with Code EINTR: a program
// on the terminal gets SIGTERM, its whole group with it, and a second to end, any other runs on;
// both are reaped when they end.
TWaitResult SpawnAndWait(const TCommand& command, bool foregroundTerminal);

// SIGTERM to the process group of a running child of SpawnRelated: 0 when delivered, else the
// errno value; ESRCH when Pid names no such child.
int TerminateRelated(pid_t pid);
