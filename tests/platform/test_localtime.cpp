// Local and real time under a zone's rules: plain times, the hour that a change of summer time
// skips, the hour that it repeats; a northern and a southern zone.
#include "Clock.h"
#include "DateUtils.h"
#include "LocalTime.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

// Puts the fields together without any zone. The same helper therefore gives local times and UTC
// times; the place where it is used says which.
std::int64_t Ms(int y, int mo, int d, int h, int mi, int s = 0)
{
    return DateTimeToMs(EncodeDate(y, mo, d) + EncodeTime(h, mi, s));
}

class ZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string, since a later setenv may invalidate the pointer. No value means
        // that TZ was not set, and then it is removed again at the end.
        if (const char* tz = std::getenv("TZ"))
            old_ = tz;
    }
    void TearDown() override
    {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        ReadZoneAgain();
    }
    // Changing the variable is not enough: offsets are kept between conversions, so each change
    // has to be followed by ReadZoneAgain.
    static void Zone(const char* tz)
    {
        setenv("TZ", tz, 1);
        ReadZoneAgain();
    }

private:
    std::optional<std::string> old_;
};

// A local time and the first and last real moment at which clocks show it. The two differ only for
// a repeated hour.
struct TConversion {
    const char* zone;
    const char* what;
    std::int64_t local;
    std::int64_t first; // real, UTC
    std::int64_t last;
};

TEST_F(ZoneTest, LocalTimesToRealMomentsAndBack)
{
    // Berlin is one hour ahead of UTC in winter and two in summer. On 27 October 02:30 comes first
    // in summer time, at 00:30 UTC, and again in winter time, at 01:30 UTC. On 31 March the hour
    // from 02:00 to 03:00 is missing, so 02:30:15 gives the moment of the change, 01:00 UTC.
    const TConversion cases[] = {
        { "Europe/Berlin", "winter", Ms(2024, 1, 10, 12, 0), Ms(2024, 1, 10, 11, 0), Ms(2024, 1, 10, 11, 0) },
        { "Europe/Berlin", "summer", Ms(2024, 7, 1, 12, 0), Ms(2024, 7, 1, 10, 0), Ms(2024, 7, 1, 10, 0) },
        { "Europe/Berlin", "in the gap: end of the gap", Ms(2024, 3, 31, 2, 30, 15), Ms(2024, 3, 31, 1, 0),
            Ms(2024, 3, 31, 1, 0) },
        { "Europe/Berlin", "first minute after the gap", Ms(2024, 3, 31, 3, 0), Ms(2024, 3, 31, 1, 0),
            Ms(2024, 3, 31, 1, 0) },
        { "Europe/Berlin", "last minute before the gap", Ms(2024, 3, 31, 1, 59), Ms(2024, 3, 31, 0, 59),
            Ms(2024, 3, 31, 0, 59) },
        { "Europe/Berlin", "repeated hour", Ms(2024, 10, 27, 2, 30), Ms(2024, 10, 27, 0, 30), Ms(2024, 10, 27, 1, 30) },
        { "Europe/Berlin", "after the repeated hour", Ms(2024, 10, 27, 3, 0), Ms(2024, 10, 27, 2, 0),
            Ms(2024, 10, 27, 2, 0) },
        { "Australia/Sydney", "in the gap: end of the gap", Ms(2024, 10, 6, 2, 30), Ms(2024, 10, 5, 16, 0),
            Ms(2024, 10, 5, 16, 0) },
        { "Australia/Sydney", "repeated hour", Ms(2024, 4, 7, 2, 15), Ms(2024, 4, 6, 15, 15), Ms(2024, 4, 6, 16, 15) },
        { "Australia/Sydney", "summer (January)", Ms(2024, 1, 10, 12, 0), Ms(2024, 1, 10, 1, 0),
            Ms(2024, 1, 10, 1, 0) },
        { "UTC0", "no zone", Ms(2024, 3, 31, 2, 30), Ms(2024, 3, 31, 2, 30), Ms(2024, 3, 31, 2, 30) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + ": " + c.what);
        Zone(c.zone);
        EXPECT_EQ(RealMsOfLocal(c.local), c.first);
        EXPECT_EQ(LastRealMsOfLocal(c.local), c.last);
        // The label is used as data here: its beginning chooses the expectation below, so
        // rewording it changes what is checked.
        const bool inGap = std::string(c.what).rfind("in the gap", 0) == 0;
        // A skipped time can't come back unchanged. 02:30:15 loses its 30:15 and gains an hour,
        // which gives 03:00:00.
        if (inGap) // the clock never shows it: the change shows the hour after the gap
            EXPECT_EQ(LocalMsOfReal(c.first), c.local - c.local % 3600000 + 3600000);
        else
            EXPECT_EQ(LocalMsOfReal(c.first), c.local);
        EXPECT_EQ(LocalMsOfReal(c.last), inGap ? LocalMsOfReal(c.first) : c.local);
    }
}

// Each thread keeps its own offsets: a zone read again reaches a thread that converted before.
TEST_F(ZoneTest, AZoneReadAgainReachesEveryThread)
{
    const std::int64_t summer = Ms(2024, 7, 1, 12, 0);
    Zone("Europe/Berlin");
    std::int64_t before = 0, after = 0;
    std::mutex mutex;
    std::condition_variable step;
    bool converted = false, zoneChanged = false;
    std::thread other([&] {
        // Converts once under the first zone, so that this thread already holds offsets which the
        // change has to replace.
        const std::int64_t first = RealMsOfLocal(summer);
        std::unique_lock lock(mutex);
        before = first;
        converted = true;
        step.notify_all();
        // The condition guards against waking without cause and against a notice given before this
        // wait began.
        step.wait(lock, [&] { return zoneChanged; });
        after = RealMsOfLocal(summer);
    });
    {
        std::unique_lock lock(mutex);
        step.wait(lock, [&] { return converted; });
        // Done with the mutex held and the other thread waiting, so no conversion there runs while
        // the environment changes.
        Zone("America/New_York");
        zoneChanged = true;
        step.notify_all();
    }
    // After the join both results can be read without the mutex.
    other.join();
    EXPECT_EQ(before, Ms(2024, 7, 1, 10, 0));
    // New York is four hours behind UTC in July, so noon is 16:00 there. The old offsets would
    // have given 10:00 again.
    EXPECT_EQ(after, Ms(2024, 7, 1, 16, 0));
}

TEST_F(ZoneTest, TestClockKeepsRealTimeAcrossAChange)
{
    Zone("Europe/Berlin");
    TTestClock clock(EncodeDate(2024, 10, 27) + EncodeTime(2, 50, 0)); // first occurrence, CEST
    EXPECT_EQ(clock.RealNowMs(), Ms(2024, 10, 27, 0, 50));
    // 00:50 and 20 minutes make 01:10 UTC. Summer time ended at 01:00 UTC, so the local clock
    // shows 02:10, earlier than the 02:50 it started from.
    clock.Advance(20 * 60000);
    EXPECT_EQ(clock.RealNowMs(), Ms(2024, 10, 27, 1, 10));
    EXPECT_EQ(DateTimeToMs(clock.Now()), Ms(2024, 10, 27, 2, 10)); // local clock went back, CET
    clock.SetRealMs(Ms(2024, 3, 31, 0, 59, 30));
    EXPECT_EQ(DateTimeToMs(clock.Now()), Ms(2024, 3, 31, 1, 59, 30));
    // From 00:59:30 to 01:00:30 UTC crosses the start of summer time: the local clock jumps from
    // 01:59:30 to 03:00:30.
    clock.Advance(60000);
    EXPECT_EQ(DateTimeToMs(clock.Now()), Ms(2024, 3, 31, 3, 0, 30));
}

} // namespace
