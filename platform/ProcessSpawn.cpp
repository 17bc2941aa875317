#include "ProcessSpawn.h"

#include "CrashSignals.h"
#include "Files.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kDevNull = "/dev/null";

// A file descriptor closed when it goes out of scope.
class TFd {
public:
    explicit TFd(int fd = -1)
        : fd_(fd)
    {
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() { Close(); }
    int Get() const { return fd_; }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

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

// posix_spawn attributes and file actions for one start, released with the object.
class TSpawnSetup {
public:
    TSpawnSetup(bool newSession, bool nullStreams, const std::string& dir)
    {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
        // The child starts with no blocked signal and every disposition at its default, so
        // that SIGTERM stops it whatever this process blocks or ignores.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (newSession)
            flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&attr_, flags);
        if (nullStreams) {
            posix_spawn_file_actions_addopen(&actions_, 0, kDevNull, O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions_, 1, kDevNull, O_WRONLY, 0);
            posix_spawn_file_actions_adddup2(&actions_, 1, 2);
        }
        if (!dir.empty())
            posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str());
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;
    ~TSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }

    // 0 and the child's pid, or the errno value of the failed start.
    int Spawn(const TCommand& command, pid_t& pid) const
    {
        std::vector<char*> argv = CArgv(command);
        return posix_spawn(&pid, command.Path.c_str(), &actions_, &attr_, argv.data(), environ);
    }

private:
    posix_spawnattr_t attr_ {};
    posix_spawn_file_actions_t actions_ {};
};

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

void ResetSignalDispositions()
{
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP)
            continue;
        struct sigaction current { };
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_DFL) {
            struct sigaction def { };
            def.sa_handler = SIG_DFL;
            sigaction(sig, &def, nullptr);
        }
    }
}

[[noreturn]] void ExecInNewSession(const char* path, char* const argv[], const char* dir, int errorFd)
{
    ResetSignalDispositions();
    if (setsid() < 0)
        ReportAndExit(errorFd, errno);
    if (dir && chdir(dir) != 0)
        ReportAndExit(errorFd, errno);
    const int null = open(kDevNull, O_RDWR);
    if (null < 0)
        ReportAndExit(errorFd, errno);
    if (dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
        ReportAndExit(errorFd, errno);
    if (null > 2)
        close(null);
    // Descriptors this process did not mark close-on-exec stay out of the program too.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path, argv, environ);
    ReportAndExit(errorFd, errno);
}

// The first child forks the program and ends at once, so the program is no child of ours.
[[noreturn]] void RunIntermediate(const char* path, char* const argv[], const char* dir, int errorFd)
{
    const pid_t program = fork();
    if (program < 0)
        ReportAndExit(errorFd, errno);
    if (program > 0)
        _exit(0);
    ExecInNewSession(path, argv, dir, errorFd);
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

// The wait ends at a break signal: a program on the terminal is asked to end and given a moment,
// so the terminal is free again; anything else runs on. Whatever is left is reaped later.
void LeaveAtBreak(pid_t pid, int pidfd, bool foregroundTerminal)
{
    constexpr int kTerminalGraceMs = 1000;
    if (foregroundTerminal) {
        kill(pid, SIGTERM);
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
    const TSpawnSetup setup(true, true, dir);
    if (const int error = setup.Spawn(command, result.Pid); error != 0) {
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
    const char* const childDir = dir.empty() ? nullptr : dir.c_str();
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
    const pid_t intermediate = fork();
    if (intermediate == 0)
        RunIntermediate(path, argv.data(), childDir, writeEnd.Get());
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (intermediate < 0)
        return forkError;
    writeEnd.Close();
    const int childError = ReadChildError(readEnd.Get());
    const int status = WaitForExit(intermediate);
    if (childError != 0)
        return SpawnErrorCode(childError);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : ECHILD;
}

TWaitResult SpawnAndWait(const TCommand& command, bool foregroundTerminal)
{
    TWaitResult result;
    const TSpawnSetup setup(!foregroundTerminal, !foregroundTerminal, {});
    pid_t pid = 0;
    if (const int error = setup.Spawn(command, pid); error != 0) {
        result.Code = SpawnErrorCode(error);
        return result;
    }
    TFd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (pidfd.Get() >= 0 && !WaitForEndOrBreak(pidfd.Get())) {
        LeaveAtBreak(pid, pidfd.Get(), foregroundTerminal);
        result.Code = EINTR;
        return result;
    }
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
