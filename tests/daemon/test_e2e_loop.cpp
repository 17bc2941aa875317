// The real daemon's main loop, started headless in a temporary directory: a start semaphore
// starts an event's program within one pass, the end semaphore ends it with its code.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

class LoopBinary : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/vkdloopXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        WriteText("country.ini", "[PM_National]\r\niDate=0\r\niTime=1\r\n");
        WriteText("mark.sh", "#!/bin/sh\necho \"ran $1\" > \"$2\"\n");
        fs::permissions(dir_ / "mark.sh", fs::perms::owner_all);
        WriteText("velkodar.cfg", "[program]\r\nEndSem=end.sem\r\n[Events]\r\nNoOfEvents=1\r\n"
                                  "[Event 1]\r\nName=marker\r\nRunSemOnly=True\r\nSemPath=" +
                                      Path("go.sem") + "\r\nProgram=" + Path("mark.sh") +
                                      "\r\nParameters=once " + Path("marker.txt") + "\r\nRelated=True\r\n");
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void WriteText(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string ReadText(const std::string& name)
    {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Starts the daemon with standard output and error into files: no terminal, no keys.
    void Start()
    {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0)
                _exit(127);
            setenv("USER_INI", (dir_ / "country.ini").c_str(), 1);
            setenv("ETC", (dir_ / "no-etc").c_str(), 1);
            FILE* out = freopen((dir_ / "stdout.txt").c_str(), "w", stdout);
            FILE* err = freopen((dir_ / "stderr.txt").c_str(), "w", stderr);
            (void)out;
            (void)err;
            char* argv[] = {const_cast<char*>(VKD_VELKODAR), nullptr};
            execv(VKD_VELKODAR, argv);
            _exit(127);
        }
    }
    // Exit code, or -1 when the daemon still runs after the given seconds.
    int Wait(int seconds)
    {
        const auto end = SteadyClock::now() + std::chrono::seconds(seconds);
        while (SteadyClock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    bool WaitForFile(const std::string& name, int seconds)
    {
        const auto end = SteadyClock::now() + std::chrono::seconds(seconds);
        while (SteadyClock::now() < end) {
            if (fs::exists(dir_ / name) && fs::file_size(dir_ / name) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    fs::path dir_;
    pid_t pid_ = -1;
};

TEST_F(LoopBinary, SemaphoreStartsTheProgramWithinOnePassAndEndSemaphoreEndsWithItsCode)
{
    Start();
    // The start screen waits its 10 seconds: no key arrives without a terminal.
    ASSERT_TRUE(WaitForFile("velkodar.pid", 30)) << ReadText("stdout.txt");
    const auto created = SteadyClock::now();
    WriteText("go.sem", "");
    ASSERT_TRUE(WaitForFile("marker.txt", 10)) << ReadText("velkodar.log");
    EXPECT_LT(SteadyClock::now() - created, std::chrono::seconds(10));
    EXPECT_EQ(ReadText("marker.txt"), "ran once\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string log = ReadText("velkodar.log");
    EXPECT_NE(log.find(" VKD detected semaphore: " + Path("go.sem") + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" VKD StartEvent: marker, day: "), std::string::npos) << log;
    EXPECT_NE(log.find(" VKD Program   : " + Path("mark.sh") + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" VKD Session started. SessionID is "), std::string::npos) << log;

    WriteText("end.sem", " 3 \r\n");
    EXPECT_EQ(Wait(20), 3) << ReadText("stdout.txt");
    EXPECT_FALSE(fs::exists(dir_ / "end.sem"));
    EXPECT_NE(ReadText("velkodar.log").find(" VKD request to end program with errorlevel 3 by EndSemaphore.\r\n"),
              std::string::npos);
}

TEST_F(LoopBinary, TerminationSignalEndsTheLoopThroughTheCrashReport)
{
    Start();
    ASSERT_TRUE(WaitForFile("velkodar.pid", 30)) << ReadText("stdout.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(Wait(10), 1) << ReadText("stdout.txt");
}

} // namespace
