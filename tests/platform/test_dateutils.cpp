/*
 * Checks date values that count days from 30 December 1899 with the time as a fraction, and the
 * replaceable clock behind Now, Date and SleepMs. Encoding and decoding are tested against each
 * other and against fixed day numbers. The installed clock is shared by the process, so the clock
 * test has to put the default back.
 */
#include "Clock.h"
#include "DateUtils.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(DateUtils, DayNumbersFromDayZero)
{
    // Weekdays run from 1 for Sunday to 7 for Saturday. 1900 has no leap day: 1 January is 2, so 1
    // March is 2 + 31 + 28 = 61.
    struct Case {
        int y, m, d;
        double days;
        int weekday;
    };
    const std::vector<Case> cases = {
        { 1899, 12, 30, 0, 7 },
        { 1899, 12, 31, 1, 1 },
        { 1900, 1, 1, 2, 2 },
        { 1900, 3, 1, 61, 5 },
        { 2000, 2, 29, 36585, 3 },
        { 2024, 3, 24, 45375, 1 },
        { 2024, 1, 7, 45298, 1 },
        { 1, 1, 1, -693593, 2 },
        { 9999, 12, 31, 2958465, 6 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        // Fractions count forward even before day zero: -693593 + 0.75 is still 1 January of year
        // 1.
        DecodeDate(c.days + 0.75, y, m, d);
        EXPECT_EQ(std::vector<int>({ y, m, d }), std::vector<int>({ c.y, c.m, c.d }));
        EXPECT_EQ(DayOfWeek(c.days + 0.5), c.weekday) << c.days;
    }
}

TEST(DateUtils, ImpossibleDatesAndTimesRaise)
{
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0), EConvertError);
    EXPECT_EQ(MonthDays(2024, 2), 29);
    EXPECT_EQ(MonthDays(2100, 2), 28);
}

TEST(DateUtils, TimeOfDayRoundTripsToTheMillisecond)
{
    // The fixed seed makes a failing time come up again on the next run.
    std::mt19937 rng(7);
    for (int i = 0; i < 10000; ++i) {
        const int h = static_cast<int>(rng() % 24), mi = static_cast<int>(rng() % 60), s = static_cast<int>(rng() % 60),
                  ms = static_cast<int>(rng() % 1000);
        const TDateTime t = EncodeDate(2024, 1, 1) + EncodeTime(h, mi, s, ms);
        int h2, mi2, s2, ms2;
        DecodeTime(t, h2, mi2, s2, ms2);
        ASSERT_EQ(std::vector<int>({ h2, mi2, s2, ms2 }), std::vector<int>({ h, mi, s, ms }));
        ASSERT_EQ(DateTimeToMs(MsToDateTime(DateTimeToMs(t))), DateTimeToMs(t));
    }
}

TEST(DateUtils, DateAndTimeParts)
{
    EXPECT_EQ(DateOf(45375.75), 45375.0);
    EXPECT_DOUBLE_EQ(TimeOf(45375.75), 0.75);
    EXPECT_EQ(DateOf(-1.0), -1.0);
    // Seconds are dropped, not rounded.
    EXPECT_EQ(DateTimeToMinutes(EncodeTime(0, 1, 59)), 1);
    EXPECT_EQ(DateTimeToMinutes(-1.0), -1440);
}

TEST(TestClock, PausesMoveSimulatedTime)
{
    TTestClock clock(EncodeDate(2024, 1, 1));
    SetClock(&clock);
    SleepMs(1500);
    EXPECT_EQ(clock.NowMs(), DateTimeToMs(EncodeDate(2024, 1, 1)) + 1500);
    int calls = 0;
    clock.OnSleep([&calls](TTestClock&) { ++calls; });
    SleepMs(100);
    SleepMs(100);
    EXPECT_EQ(calls, 2);
    clock.Set(EncodeDate(2030, 5, 6));
    EXPECT_EQ(Date(), EncodeDate(2030, 5, 6));
    // Must happen before the local clock is destroyed, since SetClock was given its address.
    SetClock(nullptr);
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

} // namespace
