#include "HeadlessDaemon.h"

#include "Clock.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The moment the given seconds from now, on the clock in use.
TDateTime Deadline(int seconds)
{
    return Now() + seconds / 86400.0;
}

} // namespace

void HeadlessDaemon::SetUp()
{
    char tmpl[] = "/tmp/vkde2eXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    WriteText("country.ini", "[PM_National]\r\niDate=0\r\niTime=1\r\n");
}

void HeadlessDaemon::TearDown()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
}

void HeadlessDaemon::WriteText(const std::string& name, const std::string& text) const
{
    std::ofstream(dir_ / name, std::ios::binary) << text;
}

std::string HeadlessDaemon::ReadText(const std::string& name) const
{
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void HeadlessDaemon::Start(const std::vector<std::string>& args)
{
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ != 0)
        return;
    if (chdir(dir_.c_str()) != 0)
        _exit(127);
    setenv("USER_INI", (dir_ / "country.ini").c_str(), 1);
    setenv("ETC", (dir_ / "no-etc").c_str(), 1);
    if (!freopen((dir_ / "stdout.txt").c_str(), "w", stdout) || !freopen((dir_ / "stderr.txt").c_str(), "w", stderr))
        _exit(127);
    std::vector<char*> argv { const_cast<char*>(VKD_VELKODAR) };
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VKD_VELKODAR, argv.data());
    _exit(127);
}

int HeadlessDaemon::Wait(int seconds)
{
    const TDateTime end = Deadline(seconds);
    while (Now() < end) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        SleepMs(50);
    }
    return -1;
}

bool HeadlessDaemon::WaitForFile(const std::string& name, int seconds) const
{
    const TDateTime end = Deadline(seconds);
    while (Now() < end) {
        std::error_code ec;
        if (fs::exists(dir_ / name, ec) && fs::file_size(dir_ / name, ec) > 0)
            return true;
        SleepMs(50);
    }
    return false;
}
