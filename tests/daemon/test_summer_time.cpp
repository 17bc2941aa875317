// Next starts and the due test across changes of summer time, in simulated time with a zone
// set: passes every six seconds of real time, the next start computed after each start.
#include "test_event_helpers.h"

#include "DateText.h"
#include "LocalTime.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <vector>

namespace {

constexpr std::int64_t kMsMinute = 60000;

// A zone and its two changes of one year; in both zones the local hour 02:00 to 03:00 is the
// one skipped in spring and repeated in autumn.
struct TZone {
    const char* tz;
    TDateTime springDay, fallDay; // local dates
    std::int64_t springChange, fallChange; // real moments (UTC)
};

const TZone kZones[] = {
    { "Europe/Berlin", At(2024, 3, 31), At(2024, 10, 27), Ms(At(2024, 3, 31, 1)), Ms(At(2024, 10, 27, 1)) },
    { "Australia/Sydney", At(2024, 10, 6), At(2024, 4, 7), Ms(At(2024, 10, 5, 16)), Ms(At(2024, 4, 6, 16)) },
};

enum class TChange { Spring, Fall };

using TRules = std::function<void(TEvent&, TDateTime day)>;

struct TCase {
    const char* name;
    TChange change;
    TRules rules;
    int fromMinutes, toMinutes; // simulated span, real minutes from the change
    std::vector<int> starts; // real minutes from the change
};

TRules Daily(int h, int m)
{
    return [h, m](TEvent& e, TDateTime) {
        e.RunDaily = true;
        e.EDate = At(2024, 1, 1);
        e.ETime = EncodeTime(h, m, 0);
    };
}

TRules Every(int TEvent::*field, int n, TDateTime daysBefore = 0.0)
{
    return [field, n, daysBefore](TEvent& e, TDateTime day) {
        e.RunDaily = false;
        e.EDate = day - daysBefore;
        e.ETime = daysBefore > 0 ? EncodeTime(2, 30, 0) : 0.0;
        e.*field = n;
    };
}

TRules Monthly()
{
    return [](TEvent& e, TDateTime day) {
        int y = 0, mo = 0, d = 0;
        DecodeDate(day, y, mo, d);
        e.RunDaily = false;
        e.EDate = EncodeDate(y, mo - 2, d); // two months back: Berlin's 31 March passes 29 February
        e.ETime = EncodeTime(2, 30, 0);
        e.RunEveryXMon = 1;
    };
}

TRules SundaysOnly(TRules daily)
{
    return [daily](TEvent& e, TDateTime day) {
        daily(e, day);
        e.RunOnDays.fill(false);
        e.RunOnDays[1] = true; // both change days are Sundays
    };
}

TRules ListAt(int h, int m)
{
    return [h, m](TEvent& e, TDateTime day) {
        e.RunDaily = false;
        e.EDate = At(2024, 1, 1);
        e.ETime = 0.0;
        e.DateTimeListFile = "e1list.vkd";
        const std::string line = DaemonDateTimeText(day + EncodeTime(h, m, 0));
        std::ofstream("e1list.vkd", std::ios::binary) << line << "\r\n";
    };
}

TRules Window(TRules rules, int fromH, int fromM, int untilH, int untilM)
{
    return [=](TEvent& e, TDateTime day) {
        rules(e, day);
        e.DoNotRunFrom = EncodeTime(fromH, fromM, 0);
        e.DoNotRunUntil = EncodeTime(untilH, untilM, 0);
    };
}

std::vector<int> Steps(int first, int last, int step)
{
    std::vector<int> v;
    for (int m = first; m <= last; m += step)
        v.push_back(m);
    return v;
}

// Minutes are counted from the change: in spring 03:00 is minute 0 and 01:50 minute -10; in
// autumn 01:50 is minute -70, the first 02:00 minute -60, the second 02:00 minute 0 and 03:00
// minute 60. A span starts two seconds into its first minute.
std::vector<TCase> Cases()
{
    return {
        { "daily 2:30, spring: once, in the first minute after the gap", TChange::Spring, Daily(2, 30), -300, 600,
            { 0 } },
        { "daily 3:00, spring: once, at 3:00", TChange::Spring, Daily(3, 0), -300, 600, { 0 } },
        { "daily 2:30, fall: once, at its first occurrence", TChange::Fall, Daily(2, 30), -300, 600, { -30 } },
        { "daily 2:30 read in the repeated hour: not again", TChange::Fall, Daily(2, 30), 10, 600, {} },
        { "Sundays 2:30, fall", TChange::Fall, SundaysOnly(Daily(2, 30)), -300, 600, { -30 } },
        { "every day from a week back, 2:30, fall", TChange::Fall, Every(&TEvent::RunEveryXDay, 1, 7.0), -300, 600,
            { -30 } },
        { "every day from a week back, 2:30, spring", TChange::Spring, Every(&TEvent::RunEveryXDay, 1, 7.0), -300, 600,
            { 0 } },
        { "monthly, 2:30, fall", TChange::Fall, Monthly(), -300, 600, { -30 } },
        { "monthly, 2:30, spring", TChange::Spring, Monthly(), -300, 600, { 0 } },
        { "every 15 minutes, fall, 01:50 to 03:40: 11 runs", TChange::Fall, Every(&TEvent::RunEveryXMin, 15), -70, 100,
            Steps(-60, 90, 15) },
        { "every 15 minutes, spring, 01:50 to 03:40: 3 runs", TChange::Spring, Every(&TEvent::RunEveryXMin, 15), -10,
            40, { 0, 15, 30 } },
        { "every hour, fall: real hours", TChange::Fall, Every(&TEvent::RunEveryXHour, 1), -150, 150,
            Steps(-120, 120, 60) },
        { "list moment 2:30 in the repeated hour: once", TChange::Fall, ListAt(2, 30), -300, 600, { -30 } },
        { "list moment 2:30 in the gap: once", TChange::Spring, ListAt(2, 30), -300, 600, { 0 } },
        { "window 01:30 to 03:30 over the change, fall", TChange::Fall,
            Window(Every(&TEvent::RunEveryXMin, 15), 1, 30, 3, 30), -121, 110, { -120, -105, -90, 90, 105 } },
        { "window 01:30 to 03:30 over the change, spring", TChange::Spring,
            Window(Every(&TEvent::RunEveryXMin, 15), 1, 30, 3, 30), -61, 50, { -60, -45, -30, 30, 45 } },
    };
}

class SummerTime : public EventFixture, public ::testing::WithParamInterface<TZone> {
protected:
    void SetUp() override
    {
        EventFixture::SetUp();
        SetCountry(Settings24());
        setenv("TZ", GetParam().tz, 1);
        ReadZoneAgain();
    }

    // Starts as real minutes from the change.
    std::vector<int> Simulate(TEvent& e, std::int64_t change, int fromMinutes, int toMinutes)
    {
        const std::int64_t end = change + toMinutes * kMsMinute;
        clock_.SetRealMs(change + fromMinutes * kMsMinute + 2000);
        e.ProofConfig();
        e.UpdateNextStart();
        std::vector<int> starts;
        for (; clock_.NowMs() < end; clock_.Advance(6000)) {
            e.CheckSemGone();
            if (!e.Schedule(daemon_.Log))
                continue;
            starts.push_back(static_cast<int>(std::floor(static_cast<double>(clock_.NowMs() - change) / kMsMinute)));
            e.UpdateNextStart();
        }
        return starts;
    }

private:
    EnvRestore tz_ { "TZ" };
};

TEST_P(SummerTime, NoStartLostDoubledOrStalled)
{
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const bool spring = c.change == TChange::Spring;
        const TDateTime day = spring ? GetParam().springDay : GetParam().fallDay;
        const std::int64_t change = spring ? GetParam().springChange : GetParam().fallChange;
        TEvent e;
        e.Name = "e";
        clock_.SetRealMs(change - 6 * 3600000);
        c.rules(e, day);
        EXPECT_EQ(Simulate(e, change, c.fromMinutes, c.toMinutes), c.starts);
        EXPECT_FALSE(e.HasError) << e.ErrorText;
        // Never stalled: the next start is still to come (a one-time list moment has none after it).
        if (e.EDateTimeList.empty()) {
            EXPECT_GT(e.NextStartRealMs(), change + c.toMinutes * kMsMinute) << Iso(e.EDateTime);
        }
    }
}

TEST_P(SummerTime, TheNextStartTextShowsTheLocalTimeOfTheRealMoment)
{
    const std::int64_t change = GetParam().fallChange;
    auto e = Plain(GetParam().fallDay);
    e->RunEveryXMin = 15;
    clock_.SetRealMs(change - 10 * kMsMinute); // the first 02:50
    e->UpdateNextStart();
    EXPECT_EQ(Iso(e->EDateTime), Iso(GetParam().fallDay + EncodeTime(2, 0, 0)));
    EXPECT_EQ(e->NextStartRealMs(), change); // the second 02:00, still to come
    EXPECT_EQ(e->NextStartText(), "at 2:00 today.");
    clock_.SetRealMs(change + 30 * kMsMinute); // the second 02:30: past
    EXPECT_EQ(e->NextStartText(), "was on Su, " + DaemonDateText4(GetParam().fallDay) + ".");
}

INSTANTIATE_TEST_SUITE_P(
    Zones, SummerTime, ::testing::ValuesIn(kZones), [](const ::testing::TestParamInfo<TZone>& zone) {
        return std::string(zone.param.tz[0] == 'E' ? "Berlin" : "Sydney");
    });

} // namespace
