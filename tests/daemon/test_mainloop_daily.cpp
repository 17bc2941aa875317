// The main loop's sign of life and daily log mail.
#include "MainLoopFixture.h"

namespace {

struct TSignCase {
    int SignTime;
    std::vector<std::string> Times; // time of each sign-of-life line
};

class SignOfLifeTest : public MainLoopTest, public ::testing::WithParamInterface<TSignCase> { };

TEST_P(SignOfLifeTest, WritesTheLineAtTheSignHours)
{
    settings_.SignTime = GetParam().SignTime;
    RunLoopUntil(Today(12, 30));
    std::vector<std::string> times;
    for (const auto& line : RawLogLines("VKD nothing happened, but I am still active.")) {
        EXPECT_EQ(line[0], '#');
        times.push_back(line.substr(9, 8));
    }
    EXPECT_EQ(times, GetParam().Times);
}

// The loop begins at 10:00 with the start hour 10.
INSTANTIATE_TEST_SUITE_P(Hours, SignOfLifeTest,
    ::testing::Values(
        TSignCase { 0, {} }, TSignCase { 1, { "11:00:00", "12:00:00" } }, TSignCase { 24, { "10:00:00" } }));

TEST_F(MainLoopTest, SignOfLifeIsWrittenWithLoggingOff)
{
    settings_.SignTime = 3;
    status_.SignHour = 22;
    daemon_.Log.LoggingEnabled = false;
    SignOfLife(daemon_);
    EXPECT_EQ(status_.SignHour, 1);
    EXPECT_EQ(CountLog("nothing happened, but I am still active."), 1);
}

// ---- Daily log mail ----

struct TMailCase {
    const char* Title;
    bool EmailLog;
    TDateTime Start;
    std::int64_t StepMs;
    int Passes;
    int Expected;
};

class LogMailTest : public MainLoopTest, public ::testing::WithParamInterface<TMailCase> { };

TEST_P(LogMailTest, StartsOnceInMinute2359)
{
    const TMailCase& c = GetParam();
    clock_.Set(c.Start);
    BeginSchedule(daemon_, state_);
    settings_.EmailLog = c.EmailLog;
    RunPasses(c.Passes, c.StepMs);
    EXPECT_EQ(mailStarts, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogMailTest,
    ::testing::Values(TMailCase { "MinuteWithTenPasses", true, Today(23, 58), 6000, 40, 1 },
        TMailCase { "FirstPassInsideTheMinute", true, Today(23, 59, 30), 6000, 20, 1 },
        TMailCase { "SwitchedOff", false, Today(23, 58), 6000, 40, 0 },
        TMailCase { "BusyForTheWholeMinute", true, Today(23, 58, 50), 70000, 2, 0 },
        TMailCase { "OtherMinute59", true, Today(10, 58), 6000, 40, 0 }),
    [](const auto& param) { return std::string(param.param.Title); });

TEST_F(MainLoopTest, LogMailStartsInTheWholeLoopOnce)
{
    clock_.Set(Today(23, 58));
    settings_.EmailLog = true;
    RunLoopUntil(EncodeDate(2024, 3, 21) + EncodeTime(0, 1, 0));
    EXPECT_EQ(mailStarts, 1);
}

} // namespace
