// The real daemon's main loop, started headless in a temporary directory: a start semaphore
// starts an event's program within one pass, the end semaphore ends it with its code.
#include "HeadlessDaemon.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Prepares one event that starts only by its semaphore, so a marker file proves that the semaphore
// was seen.
class LoopBinary : public HeadlessDaemon {
protected:
    void SetUp() override
    {
        HeadlessDaemon::SetUp();
        // The script writes its first parameter into the file named by its second, so the marker's
        // text also shows that both parameters arrived separately.
        WriteText("mark.sh", "#!/bin/sh\necho \"ran $1\" > \"$2\"\n");
        // Without the execute permission the daemon could not start the script.
        fs::permissions(dir_ / "mark.sh", fs::perms::owner_all);
        WriteText("velkodar.cfg",
            "[program]\r\nEndSem=end.sem\r\n[Events]\r\nNoOfEvents=1\r\n"
            "[Event 1]\r\nName=marker\r\nRunSemOnly=True\r\nSemPath=" +
                Path("go.sem") + "\r\nProgram=" + Path("mark.sh") + "\r\nParameters=once " + Path("marker.txt") +
                "\r\nRelated=True\r\n");
    }
};

TEST_F(LoopBinary, SemaphoreStartsTheProgramWithinOnePassAndEndSemaphoreEndsWithItsCode)
{
    Start();
    // The start screen waits its 10 seconds: no key arrives without a terminal.
    ASSERT_TRUE(WaitForFile("velkodar.pid", 30)) << ReadText("stdout.txt");
    // Taken before the semaphore is written, so the measured time covers the daemon's whole
    // reaction.
    const auto created = SteadyClock::now();
    WriteText("go.sem", "");
    ASSERT_TRUE(WaitForFile("marker.txt", 10)) << ReadText("velkodar.log");
    EXPECT_LT(SteadyClock::now() - created, std::chrono::seconds(10));
    EXPECT_EQ(ReadText("marker.txt"), "ran once\n");
    // The script may finish before the daemon has logged its start; the pause lets the last log
    // lines arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string log = ReadText("velkodar.log");
    EXPECT_NE(log.find(" VKD detected semaphore: " + Path("go.sem") + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" VKD StartEvent: marker, day: "), std::string::npos) << log;
    EXPECT_NE(log.find(" VKD Program   : " + Path("mark.sh") + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" VKD Session started. SessionID is "), std::string::npos) << log;

    // The blanks and the line end around the number are tolerated: the exit code is 3.
    WriteText("end.sem", " 3 \r\n");
    EXPECT_EQ(Wait(20), 3) << ReadText("stdout.txt");
    // The daemon removes the semaphore it has acted on; left behind, it could end the next start
    // as well.
    EXPECT_FALSE(fs::exists(dir_ / "end.sem"));
    EXPECT_NE(ReadText("velkodar.log").find(" VKD request to end program with errorlevel 3 by EndSemaphore.\r\n"),
        std::string::npos);
}

TEST_F(LoopBinary, TerminationSignalEndsTheLoopThroughTheCrashReport)
{
    Start();
    ASSERT_TRUE(WaitForFile("velkodar.pid", 30)) << ReadText("stdout.txt");
    // The pid file can appear before the loop runs, and the signal is meant to arrive inside the
    // loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    // This end gives code 1, whereas an end semaphore supplies its own.
    EXPECT_EQ(Wait(10), 1) << ReadText("stdout.txt");
}

} // namespace
