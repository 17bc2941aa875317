// The real daemon, headless, on a clock sped up a hundredfold through the change from summer to
// winter time of 2024 in Berlin: a daily start at 2:30 runs once, and the change is no jump.
#include "DaemonFixture.h"
#include "HeadlessDaemon.h"
#include "TextFiles.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

class SummerTimeBinary : public HeadlessDaemon {
protected:
    void SetUp() override
    {
        HeadlessDaemon::SetUp();
        program_ = VKD_VELKODAR_TESTCLOCK;
        WriteText("mark.sh", "#!/bin/sh\necho ran >> \"$1\"\n");
        fs::permissions(dir_ / "mark.sh", fs::perms::owner_all);
        WriteText("velkodar.cfg",
            "[program]\r\nEndSem=end.sem\r\n[Events]\r\nNoOfEvents=1\r\n"
            "[Event 1]\r\nName=daily\r\nRunDaily=True\r\nDate=01/01/24\r\nTime=2:30\r\nProgram=" +
                Path("mark.sh") + "\r\nParameters=" + Path("runs.txt") + "\r\nRelated=True\r\n");
    }

    EnvRestore tz_ { "TZ" };
    EnvRestore testClock_ { "VKD_TEST_CLOCK" };
};

TEST_F(SummerTimeBinary, DailyStartRunsOnceThroughTheRepeatedHour)
{
    // From 02:27 summer time; 44 s are 73 simulated minutes, to 02:40 winter time less the
    // daemon's own start.
    setenv("TZ", "Europe/Berlin", 1);
    setenv("VKD_TEST_CLOCK", "2024-10-27 00:27:00*100", 1);
    const auto started = std::chrono::steady_clock::now();
    Start();
    ASSERT_TRUE(WaitForFile("velkodar.pid", 20)) << ReadText("stdout.txt");
    std::this_thread::sleep_until(started + std::chrono::seconds(44));
    WriteText("end.sem", "0\r\n");
    EXPECT_EQ(Wait(30), 0) << ReadText("stdout.txt");

    const std::string log = ReadText("velkodar.log");
    EXPECT_EQ(ReadText("runs.txt"), "ran\n") << log;
    EXPECT_EQ(Occurrences(log, " VKD StartEvent: daily, day: Sunday"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "someone changed the time"), 0u) << log;
    EXPECT_NE(log.find(" 02:30:"), std::string::npos) << log;
}

} // namespace
