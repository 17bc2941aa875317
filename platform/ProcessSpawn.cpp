#include "ProcessSpawn.h"

#include "CrashSignals.h"
#include "FileDescriptor.h"
#include "Files.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kDevNull = "/dev/null";

bool IsExecutableFile(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

std::string PathIn(const std::string& base, const std::string& name)
{
    if (!name.empty() && name.front() == '/')
        return name;
    return base + "/" + name;
}

std::string SearchPath()
{
    if (const auto path = GetEnv("PATH"))
        return *path;
    std::string fallback(confstr(_CS_PATH, nullptr, 0), '\0');
    if (fallback.empty())
        return "/bin:/usr/bin";
    confstr(_CS_PATH, fallback.data(), fallback.size());
    fallback.pop_back();
    return fallback;
}

std::optional<std::string> FindAlongPath(const std::string& base, const std::string& name)
{
    const std::string path = SearchPath();
    size_t start = 0;
    for (;;) {
        const size_t colon = path.find(':', start);
        const std::string entry = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        const std::string candidate = PathIn(entry.empty() ? base : PathIn(base, entry), name);
        if (IsExecutableFile(candidate))
            return candidate;
        if (colon == std::string::npos)
            return std::nullopt;
        start = colon + 1;
    }
}

std::vector<char*> CArgv(const TCommand& command)
{
    std::vector<char*> argv;
    argv.reserve(command.Argv.size() + 1);
    for (const auto& arg : command.Argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int SpawnErrorCode(int error)
{
    return error == ENOENT ? kErrFileNotFound : error;
}

int WaitForExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Watches the related children: one thread polls a pidfd per child and reaps each child as
// soon as it ended. Stops go through the same lock, so a pid is never signalled after its
// child was reaped and the number could name another process.
class TRelatedReaper {
public:
    static TRelatedReaper& Instance()
    {
        // Never destroyed: the thread runs until the process ends.
        static auto* const reaper = new TRelatedReaper();
        return *reaper;
    }

    // 0 when the child is watched, else the errno value.
    int Watch(pid_t pid)
    {
        TFd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
        if (pidfd.Get() < 0)
            return errno;
        std::lock_guard<std::mutex> lock(mutex_);
        if (const int error = StartThread(); error != 0)
            return error;
        pidfds_.emplace(pid, pidfd.Release());
        Wake();
        return 0;
    }

    int Terminate(pid_t pid)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pid <= 0 || pidfds_.find(pid) == pidfds_.end())
            return ESRCH;
        return kill(-pid, SIGTERM) == 0 ? 0 : errno;
    }

private:
    TRelatedReaper() = default;

    int StartThread()
    {
        if (wakeFd_ >= 0)
            return 0;
        wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd_ < 0)
            return errno;
        try {
            std::thread([this] { Run(); }).detach();
        } catch (const std::system_error& e) {
            close(wakeFd_);
            wakeFd_ = -1;
            return e.code().value();
        }
        return 0;
    }

    void Wake() const
    {
        const std::uint64_t one = 1;
        if (write(wakeFd_, &one, sizeof one) < 0) {
            // The counter is far from full; a failed wake only delays nothing that is waiting.
        }
    }

    [[noreturn]] void Run()
    {
        for (;;) {
            std::vector<pollfd> fds;
            std::vector<pid_t> pids;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                fds.push_back({ wakeFd_, POLLIN, 0 });
                pids.push_back(0);
                for (const auto& [pid, fd] : pidfds_) {
                    fds.push_back({ fd, POLLIN, 0 });
                    pids.push_back(pid);
                }
            }
            if (poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents != 0) {
                std::uint64_t count = 0;
                if (read(wakeFd_, &count, sizeof count) < 0) {
                    // Nothing to clear.
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents != 0)
                    Reap(pids[i]);
            }
        }
    }

    void Reap(pid_t pid)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = pidfds_.find(pid);
        if (it == pidfds_.end())
            return;
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) {
            close(it->second);
            pidfds_.erase(it);
        }
    }

    std::mutex mutex_;
    std::map<pid_t, int> pidfds_;
    int wakeFd_ = -1;
};

// Moves a descriptor above the standard streams so that redirecting them cannot hit it.
int AboveStandardStreams(int fd)
{
    if (fd > 2)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

// In a forked child only async-signal-safe calls follow: this process may have other threads.
[[noreturn]] void ReportAndExit(int errorFd, int error)
{
    if (write(errorFd, &error, sizeof error) < 0) {
        // The parent then sees no report and counts the start as done.
    }
    _exit(127);
}

// The kernel's form of sigaction, so that the C library's own signals (which its sigaction refuses
// and its posix_spawn leaves ignored) are set back to their default too.
struct TKernelSigaction {
    void (*Handler)(int);
    unsigned long Flags;
    void (*Restorer)();
    std::uint64_t Mask;
};

void ResetSignalDispositions()
{
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP)
            continue;
        TKernelSigaction def { SIG_DFL, 0, nullptr, 0 };
        syscall(SYS_rt_sigaction, sig, &def, nullptr, sizeof def.Mask);
    }
}

// What the forked child does before it runs the program.
struct TChildSetup {
    const char* Dir = nullptr; // nullptr: unchanged
    bool NewSession = true;
    bool NullStreams = true;
    bool OwnGroup = false; // a process group of its own in this session
    int Terminal = -1; // the terminal whose foreground the child's group becomes; -1: none
};

[[noreturn]] void ExecChild(const char* path, char* const argv[], const TChildSetup& setup, int errorFd)
{
    ResetSignalDispositions();
    if (setup.NewSession && setsid() < 0)
        ReportAndExit(errorFd, errno);
    if (setup.OwnGroup && setpgid(0, 0) < 0)
        ReportAndExit(errorFd, errno);
    // Every signal is still blocked, SIGTTOU too, so a process group in the background may take
    // the terminal.
    if (setup.Terminal >= 0 && tcsetpgrp(setup.Terminal, getpid()) < 0)
        ReportAndExit(errorFd, errno);
    if (setup.Dir && chdir(setup.Dir) != 0)
        ReportAndExit(errorFd, errno);
    if (setup.NullStreams) {
        const int null = open(kDevNull, O_RDWR);
        if (null < 0)
            ReportAndExit(errorFd, errno);
        if (dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
            ReportAndExit(errorFd, errno);
        if (null > 2)
            close(null);
    }
    // Descriptors this process did not mark close-on-exec stay out of the program too.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path, argv, environ);
    ReportAndExit(errorFd, errno);
}

// The first child forks the program and ends at once, so the program is no child of ours.
[[noreturn]] void RunIntermediate(const char* path, char* const argv[], const TChildSetup& setup, int errorFd)
{
    const pid_t program = fork();
    if (program < 0)
        ReportAndExit(errorFd, errno);
    if (program > 0)
        _exit(0);
    ExecChild(path, argv, setup, errorFd);
}

// The errno value a child wrote before it gave up; 0 when the pipe closed without one.
int ReadChildError(int fd)
{
    int error = 0;
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&error);
    while (got < sizeof error) {
        const ssize_t n = read(fd, bytes + got, sizeof error - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got == sizeof error ? error : 0;
}

// Forks a child that runs body (which must not return) with every signal blocked until its
// dispositions are reset; 0 and the child's pid once body ran the program, else the errno value
// the child reported (the child is then reaped).
template <typename Body> int ForkChild(pid_t& pid, Body body)
{
    pid = 0;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return errno;
    TFd readEnd(AboveStandardStreams(ends[0]));
    TFd writeEnd(AboveStandardStreams(ends[1]));
    if (readEnd.Get() < 0 || writeEnd.Get() < 0)
        return EMFILE;
    // No handler of this process may run in the child before its dispositions are reset.
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t child = fork();
    if (child == 0)
        body(writeEnd.Get());
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (child < 0)
        return forkError;
    writeEnd.Close();
    if (const int childError = ReadChildError(readEnd.Get()); childError != 0) {
        WaitForExit(child);
        return childError;
    }
    pid = child;
    return 0;
}

// Runs the command in a child of this process.
int SpawnChild(const TCommand& command, const TChildSetup& setup, pid_t& pid)
{
    std::vector<char*> argv = CArgv(command);
    const char* const path = command.Path.c_str();
    return ForkChild(pid, [&](int errorFd) { ExecChild(path, argv.data(), setup, errorFd); });
}

bool Readable(int fd, int timeoutMs)
{
    pollfd one { fd, POLLIN, 0 };
    return poll(&one, 1, timeoutMs) > 0;
}

// Blocks until the child's pidfd is readable (true) or a break signal waits (false).
bool WaitForEndOrBreak(int pidfd)
{
    for (;;) {
        if (BreakPending())
            return false;
        pollfd fds[2] = { { pidfd, POLLIN, 0 }, { BreakSignalFd(), POLLIN, 0 } };
        const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno != EINTR)
            return true;
        if (n > 0 && fds[0].revents != 0)
            return true;
    }
}

// A standard stream on the terminal whose foreground this process group holds; -1 when there is
// none (no terminal, or the process runs in the background).
int ForegroundTerminal()
{
    for (const int fd : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
        if (isatty(fd) == 1 && tcgetpgrp(fd) == getpgrp())
            return fd;
    return -1;
}

// The terminal's foreground back to this process group, which is in the background meanwhile;
// SIGTTOU blocked, so the change is allowed and stops nothing.
void TakeTerminalBack(int terminal)
{
    if (terminal < 0)
        return;
    sigset_t ttou;
    sigset_t old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(terminal, getpgrp());
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// The wait ends at a break signal: a program on the terminal is asked to end, with every process
// of its group (woken, should it be stopped), and given a moment, so the terminal is free again;
// anything else runs on. Whatever is left is reaped later.
void LeaveAtBreak(pid_t pid, int pidfd, bool foregroundTerminal)
{
    constexpr int kTerminalGraceMs = 1000;
    if (foregroundTerminal) {
        kill(-pid, SIGTERM);
        kill(-pid, SIGCONT);
        if (Readable(pidfd, kTerminalGraceMs) && waitpid(pid, nullptr, WNOHANG) == pid)
            return;
    }
    TRelatedReaper::Instance().Watch(pid);
}

} // namespace

std::optional<std::string> FindProgram(const std::string& base, const std::string& name)
{
    if (name.find('/') != std::string::npos) {
        const std::string path = PathIn(base, name);
        return IsExecutableFile(path) ? std::optional<std::string>(path) : std::nullopt;
    }
    const std::string inBase = PathIn(base, name);
    if (IsExecutableFile(inBase))
        return inBase;
    return FindAlongPath(base, name);
}

TSpawnResult SpawnRelated(const TCommand& command, const std::string& dir)
{
    TSpawnResult result;
    const TChildSetup setup { dir.empty() ? nullptr : dir.c_str(), true, true };
    if (const int error = SpawnChild(command, setup, result.Pid); error != 0) {
        result.Code = SpawnErrorCode(error);
        result.Pid = 0;
        return result;
    }
    if (const int error = TRelatedReaper::Instance().Watch(result.Pid); error != 0) {
        // Unwatched it could neither be stopped nor reaped: end it now.
        kill(-result.Pid, SIGKILL);
        WaitForExit(result.Pid);
        result.Code = error;
        result.Pid = 0;
    }
    return result;
}

int SpawnDetached(const TCommand& command, const std::string& dir)
{
    std::vector<char*> argv = CArgv(command);
    const char* const path = command.Path.c_str();
    const TChildSetup setup { dir.empty() ? nullptr : dir.c_str(), true, true };
    pid_t intermediate = 0;
    const int error = ForkChild(intermediate, [&](int errorFd) { RunIntermediate(path, argv.data(), setup, errorFd); });
    if (error != 0)
        return SpawnErrorCode(error);
    const int status = WaitForExit(intermediate);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : ECHILD;
}

TWaitResult SpawnAndWait(const TCommand& command, bool foregroundTerminal)
{
    TWaitResult result;
    const int terminal = foregroundTerminal ? ForegroundTerminal() : -1;
    const TChildSetup setup { nullptr, !foregroundTerminal, !foregroundTerminal, foregroundTerminal, terminal };
    pid_t pid = 0;
    if (const int error = SpawnChild(command, setup, pid); error != 0) {
        result.Code = SpawnErrorCode(error);
        return result;
    }
    TFd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (pidfd.Get() >= 0 && !WaitForEndOrBreak(pidfd.Get())) {
        LeaveAtBreak(pid, pidfd.Get(), foregroundTerminal);
        TakeTerminalBack(terminal);
        result.Code = EINTR;
        return result;
    }
    TakeTerminalBack(terminal);
    const int status = WaitForExit(pid);
    if (status < 0)
        result.Code = errno;
    else
        result.ExitCode = ExitCodeOf(status);
    return result;
}

int TerminateRelated(pid_t pid)
{
    return TRelatedReaper::Instance().Terminate(pid);
}
