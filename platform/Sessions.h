// Starting and stopping programs: process sessions, the command processor, desktop objects.
#pragma once

#include "Files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Outcome of a start. Code: 0 started, kErrFileNotFound (2) program not found or not
// executable, kErrPathNotFound (3) the directory does not exist, kErrBadCommand when the
// command text cannot be run (Message says why), any other value is the errno of the failure.
struct TSessionResult {
    int Code = 0;
    // The session's process id for a related start; 0 for an independent or detached one.
    std::uint32_t SessionId = 0;
    std::string Message;
    bool Started() const { return Code == 0; }
};

// Outcome of a program run to its end. Code and Message as for TSessionResult; ExitCode is
// the program's exit code, 128 + the signal number when a signal ended it.
struct TRunResult {
    int Code = 0;
    std::string Message;
    int ExitCode = -1;
    bool Succeeded() const { return Code == 0 && ExitCode == 0; }
};

// Code of a command text that cannot be run (empty program, unmatched quote); no errno value.
constexpr int kErrBadCommand = -1;

// True when the program's file name is the command processor "cmd.exe" (any letter case,
// with or without a directory).
bool IsCommandProcessor(const std::string& program);

class ISessions {
public:
    virtual ~ISessions() = default;
    // Starts the program as a process in a session of its own with standard input, output
    // and error on /dev/null and Dir (empty: the current directory) as its current directory.
    // A bare name is looked up in Dir, then along PATH. Related: the process is a child and
    // its id is the session id; otherwise it is detached and the session id is 0.
    virtual TSessionResult StartProcessSession(
        const std::string& dir, const std::string& program, const std::string& parameters, bool related) = 0;
    // SIGTERM to the process group of a running related session: 0 when delivered, else the
    // errno value (ESRCH for an id that names no running session).
    virtual int StopSession(std::uint32_t id) = 0;
    // Starts the program as a session start does from the current directory and waits in the
    // calling thread for its end. foregroundTerminal: the program keeps the terminal as its
    // standard input, output and error and stays in the caller's session. A break signal ends
    // the wait at once with Code EINTR (see SpawnAndWait).
    virtual TRunResult RunAndWait(
        const std::string& program, const std::string& parameters, bool foregroundTerminal) = 0;
    // Opens an existing file or directory in its default view with the desktop opener,
    // detached. False when the id names no object (angle brackets, no such path) or the opener
    // did not start.
    virtual bool OpenDesktopObject(const std::string& id) = 0;
};

// The Linux implementation. Every child is reaped; a related session's id stays valid for
// StopSession until its process ended. Safe to use from several threads at once.
class TProcessSessions : public ISessions {
public:
    // Opener: the program that opens desktop objects, looked up like any program.
    explicit TProcessSessions(std::string opener = "xdg-open");

    TSessionResult StartProcessSession(
        const std::string& dir, const std::string& program, const std::string& parameters, bool related) override;
    int StopSession(std::uint32_t id) override;
    TRunResult RunAndWait(const std::string& program, const std::string& parameters, bool foregroundTerminal) override;
    bool OpenDesktopObject(const std::string& id) override;

private:
    const std::string opener_;
};

// The sessions in use; the system's unless a test installed another.
ISessions& Sessions();
// Installs a sessions implementation (nullptr restores the system's). The caller keeps it.
void SetSessions(ISessions* sessions);

inline TSessionResult StartProcessSession(
    const std::string& dir, const std::string& program, const std::string& parameters, bool related)
{
    return Sessions().StartProcessSession(dir, program, parameters, related);
}
inline int StopSession(std::uint32_t id)
{
    return Sessions().StopSession(id);
}
inline TRunResult RunAndWait(const std::string& program, const std::string& parameters, bool foregroundTerminal)
{
    return Sessions().RunAndWait(program, parameters, foregroundTerminal);
}
inline bool OpenDesktopObject(const std::string& id)
{
    return Sessions().OpenDesktopObject(id);
}
