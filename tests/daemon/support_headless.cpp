#include "HeadlessDaemon.h"

#include "PollUntil.h"
#include "TextFiles.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

void HeadlessDaemon::SetUp()
{
    // StartChild() points USER_INI at this file, so it has to exist before a child starts.
    WriteText("country.ini", "[PM_National]\r\niDate=0\r\niTime=1\r\n");
}

void HeadlessDaemon::TearDown()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void HeadlessDaemon::WriteText(const std::string& name, const std::string& text) const
{
    ::WriteText(dir_ / name, text);
}

std::string HeadlessDaemon::ReadText(const std::string& name) const
{
    return ::ReadText(dir_ / name);
}

void HeadlessDaemon::StartChild(const std::function<void()>& start)
{
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    // The parent goes back to the test here. What follows runs in the child, which must end in
    // exec or _exit so that it never returns into the test runner.
    if (pid_ != 0)
        return;
    if (chdir(dir_.Path().c_str()) != 0)
        _exit(127);
    setenv("USER_INI", Path("country.ini").c_str(), 1);
    setenv("ETC", Path("no-etc").c_str(), 1);
    start();
    _exit(127);
}

void HeadlessDaemon::Start(const std::vector<std::string>& args, const std::function<bool()>& prepare)
{
    StartChild([&] {
        if (!freopen(Path("stdout.txt").c_str(), "w", stdout) || !freopen(Path("stderr.txt").c_str(), "w", stderr))
            return;
        if (prepare && !prepare())
            _exit(kCannotPrepare);
        std::vector<char*> argv { program_.data() };
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program_.c_str(), argv.data());
    });
}

void HeadlessDaemon::StartShell(const std::string& command)
{
    StartChild([&] { execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr)); });
}

int HeadlessDaemon::Wait(int seconds)
{
    int code = -1;
    PollUntil(
        [&] {
            int status = 0;
            // With WNOHANG the call returns 0 while the child still runs, so polling goes on.
            if (waitpid(pid_, &status, WNOHANG) != pid_)
                return false;
            // The process is collected and its number may be reused, so TearDown() must not signal
            // it any more.
            pid_ = -1;
            // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        },
        seconds);
    return code;
}

bool HeadlessDaemon::WaitForFile(const std::string& name, int seconds) const
{
    return PollUntil(
        [&] {
            // With an error code these calls do not throw, so a file that is not there yet just
            // means another poll.
            std::error_code ec;
            return fs::exists(dir_ / name, ec) && fs::file_size(dir_ / name, ec) > 0;
        },
        seconds);
}
