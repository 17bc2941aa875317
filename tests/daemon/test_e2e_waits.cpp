// The real daemon's waits, headless: a semaphore or a due minute starts the program, and SIGTERM
// ends any wait (the end's kill program, the made-up starts) through the ControlC report. How soon
// is measured by bench/idle_figures.sh; these tests hold on a busy machine.
#include "DaemonFixture.h"
#include "HeadlessDaemon.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using SystemClock = std::chrono::system_clock;

namespace {

class WaitsBinary : public HeadlessDaemon {
protected:
    void SetUp() override
    {
        HeadlessDaemon::SetUp();
        WriteScript("mark.sh", "echo ran > \"$1\"");
    }

    void WriteScript(const std::string& name, const std::string& body) const
    {
        WriteText(name, "#!/bin/sh\n" + body + "\n");
        fs::permissions(dir_ / name, fs::perms::owner_all);
    }

    // A configuration with the program part and one event section.
    void WriteConfig(const std::string& program, const std::string& event) const
    {
        WriteText("velkodar.cfg",
            "[program]\r\nEndSem=end.sem\r\n" + program + "[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=marker\r\n" +
                "Program=" + Path("mark.sh") + "\r\nParameters=" + Path("marker.txt") + "\r\nRelated=True\r\n" + event);
    }

    // Waits until the file exists; the moment it was seen, polled every 5 ms.
    std::optional<SystemClock::time_point> SeenAt(const std::string& name, int seconds) const
    {
        const auto end = SteadyClock::now() + std::chrono::seconds(seconds);
        while (SteadyClock::now() < end) {
            if (fs::exists(dir_ / name))
                return SystemClock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

    void StartAndWaitForTheLoop()
    {
        Start();
        // The start screen waits its 10 seconds: no key arrives without a terminal.
        ASSERT_TRUE(WaitForFile("velkodar.pid", 30)) << ReadText("stdout.txt");
    }
};

TEST_F(WaitsBinary, ASemaphoreCreatedDuringAPassWaitStartsTheProgram)
{
    WriteConfig("", "RunSemOnly=True\r\nSemPath=" + Path("go.sem") + "\r\n");
    StartAndWaitForTheLoop();
    std::this_thread::sleep_for(std::chrono::milliseconds(700)); // well inside a pass's wait
    WriteText("go.sem", "");
    ASSERT_TRUE(SeenAt("marker.txt", 60)) << ReadText("velkodar.log");
    EXPECT_NE(ReadText("velkodar.log").find(" VKD detected semaphore: " + Path("go.sem")), std::string::npos)
        << ReadText("velkodar.log");
}

TEST_F(WaitsBinary, ADueEventStartsInItsMinute)
{
    // The first minute that begins at least 15 seconds after the start-up screen.
    const auto now = SystemClock::now();
    const std::time_t target = (SystemClock::to_time_t(now) + 25) / 60 * 60 + 60;
    std::tm local {};
    localtime_r(&target, &local);
    char time[8];
    std::strftime(time, sizeof time, "%H:%M", &local);
    WriteConfig("", "RunDaily=True\r\nTime=" + std::string(time) + "\r\n");
    StartAndWaitForTheLoop();
    const auto seen = SeenAt("marker.txt", 120);
    ASSERT_TRUE(seen) << ReadText("velkodar.log");
    const auto late = *seen - SystemClock::from_time_t(target);
    EXPECT_GE(late, std::chrono::seconds(0));
    EXPECT_LT(late, std::chrono::seconds(60)) << ReadText("velkodar.log");
}

TEST_F(WaitsBinary, TerminationWhileTheEndRunsAKillProgramReportsControlC)
{
    // The kill program outlasts every wait of the test: only the signal can end the daemon in time.
    WriteScript("slowkill.sh", "echo $$ > \"" + Path("killing.txt") + "\"; exec sleep 120");
    WriteText("kill.lst", "editor.exe\r\n");
    WriteConfig("[shutdown]\r\nShutdown=True\r\nShutdownKillListFile=" + Path("kill.lst") +
            "\r\nKillProgram=" + Path("slowkill.sh") + "\r\nShutdownProgram=" + Path("mark.sh") + "\r\n",
        "RunSemOnly=True\r\nSemPath=" + Path("never.sem") + "\r\n");
    StartAndWaitForTheLoop();
    WriteText("end.sem", "5\r\n");
    ASSERT_TRUE(WaitForFile("killing.txt", 30)) << ReadText("stdout.txt");
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(Wait(60), 1) << ReadText("stdout.txt");
    EXPECT_NE(ReadText("stdout.txt").find("Exception: ControlC."), std::string::npos) << ReadText("stdout.txt");
    EXPECT_FALSE(fs::exists(dir_ / "marker.txt")); // the shutdown program never ran
    kill(std::stoi(ReadText("killing.txt")), SIGKILL);
}

TEST_F(WaitsBinary, TerminationDuringTheMadeUpStartsReportsControlC)
{
    std::string events;
    std::string missed;
    for (int n = 1; n <= 20; ++n) {
        const std::string name = "m" + std::to_string(n);
        events += "[Event " + std::to_string(n) + "]\r\nName=" + name + "\r\nType=k\r\nProgram=" + name +
            "\r\nUnmissable=True\r\nRunDaily=True\r\nTime=23:59\r\n";
        missed += name + ";01/01/20 10:00:00\r\n";
    }
    WriteText("velkodar.cfg", "[Events]\r\nNoOfEvents=20\r\n" + events);
    WriteText("velkodar.mis", missed);
    Start();
    ASSERT_TRUE(SeenAt("velkodar.log", 30));
    // The log names each made-up start; the second one is well inside the run of twenty.
    const auto end = SteadyClock::now() + std::chrono::seconds(30);
    while (ReadText("velkodar.log").find("found missed event: m2 ") == std::string::npos && SteadyClock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(ReadText("velkodar.log").find("found missed event: m2 "), std::string::npos) << ReadText("stdout.txt");
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(Wait(60), 1) << ReadText("stdout.txt");
    EXPECT_NE(ReadText("stdout.txt").find("Exception: ControlC."), std::string::npos) << ReadText("stdout.txt");
    EXPECT_EQ(ReadText("velkodar.log").find("found missed event: m20 "), std::string::npos);
}

// The wall clock set back two hours during the start screen's countdown, on a test clock ten
// times as fast: the countdown keeps its ten seconds (a stretched one would last twelve real
// minutes), and the loop after it sees no jump.
class ClockSetBinary : public WaitsBinary {
protected:
    ClockSetBinary() { program_ = VKD_VELKODAR_TESTCLOCK; }

    EnvRestore testClock_ { "VKD_TEST_CLOCK" };
};

TEST_F(ClockSetBinary, TheWallClockSetBackDuringTheStartScreenStretchesNoCountdown)
{
    setenv("VKD_TEST_CLOCK", "2027-01-03 10:00:00*10@5-7200", 1);
    WriteConfig("", "RunSemOnly=True\r\nSemPath=" + Path("never.sem") + "\r\n");
    StartAndWaitForTheLoop();
    WriteText("end.sem", "0\r\n");
    EXPECT_EQ(Wait(60), 0) << ReadText("stdout.txt");
    EXPECT_EQ(ReadText("velkodar.log").find("someone changed the time"), std::string::npos) << ReadText("velkodar.log");
}

} // namespace
