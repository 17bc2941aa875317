// The counted repeats against plain stepping, one interval at a time, in exact milliseconds.
#include "test_event_helpers.h"

#include <random>

namespace {

constexpr std::int64_t kMsMinute = 60000;

// The day, hour and minute repeats by plain stepping: the first interval above 0 in the order
// days, hours, minutes.
std::int64_t SteppedRepeat(std::int64_t e, std::int64_t f, int days, int hours, int minutes)
{
    const std::int64_t step = days > 0 ? days * 1440 * kMsMinute
        : hours > 0                    ? hours * 60 * kMsMinute
                                       : minutes * kMsMinute;
    while (e < f)
        e += step;
    return e;
}

// The monthly repeat by plain stepping, with a start day that a month lacks taken as the
// month's last day.
std::int64_t SteppedMonths(TDateTime start, TDateTime time, std::int64_t f, int months)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(start, y, m, d);
    std::int64_t e = Ms(start);
    while (e < f) {
        m += months;
        while (m > 12) {
            ++y;
            m -= 12;
        }
        e = Ms(EncodeDate(y, m, std::min(d, MonthDays(y, m))) + time);
    }
    return e;
}

class RepeatOracle : public EventFixture {
protected:
    std::mt19937_64 rng_ { 20240320 };

    std::int64_t Uniform(std::int64_t lo, std::int64_t hi)
    {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_);
    }
    // A moment between 1900 and 2100, on a whole minute or, now and then, with seconds.
    TDateTime RandomMoment()
    {
        std::int64_t ms = Uniform(Ms(At(1900, 1, 1)), Ms(At(2100, 1, 1))) / kMsMinute * kMsMinute;
        if (Uniform(0, 3) == 0)
            ms += Uniform(0, 59) * 1000 + Uniform(0, 1) * Uniform(0, 999);
        return MsToDateTime(ms);
    }
};

TEST_F(RepeatOracle, CountedDayHourAndMinuteRepeatsMatchStepping)
{
    for (int i = 0; i < 4000; ++i) {
        const int kind = static_cast<int>(Uniform(0, 2));
        const int interval = static_cast<int>(Uniform(0, 4) == 0 ? Uniform(1, 3) : Uniform(1, 5000));
        const int days = kind == 0 ? interval : static_cast<int>(Uniform(-2, 0));
        const int hours = kind == 1 ? interval
            : kind == 0             ? static_cast<int>(Uniform(0, 9))
                                    : static_cast<int>(Uniform(-2, 0));
        const int minutes = kind == 2 ? interval : static_cast<int>(Uniform(0, 90));
        const std::int64_t stepMinutes = kind == 0 ? std::int64_t { interval } * 1440
            : kind == 1                            ? std::int64_t { interval } * 60
                                                   : interval;
        const TDateTime start = RandomMoment();
        // Up to 20000 steps (at most 400 years) ahead, or a little before the start.
        const std::int64_t ahead = std::min<std::int64_t>(20000 * stepMinutes * kMsMinute, 400LL * 366 * 86400000);
        const std::int64_t gap = Uniform(-3 * stepMinutes * kMsMinute, ahead);
        const std::int64_t f = Ms(start) + gap + Uniform(0, 1) * Uniform(0, 59999);
        SetNow(MsToDateTime(f));

        auto e = Plain(start);
        e->RunEveryXDay = days;
        e->RunEveryXHour = hours;
        e->RunEveryXMin = minutes;
        e->CalcNextDateTime(MsToDateTime(f));
        const std::int64_t want = SteppedRepeat(Ms(start), f, days, hours, minutes);
        ASSERT_EQ(Ms(e->EDateTime), want)
            << "case " << i << ": start " << Iso(start) << " follow " << Iso(MsToDateTime(f)) << " d/h/m " << days
            << "/" << hours << "/" << minutes;
        ASSERT_EQ(DateTimeToMinutes(e->EDateTime), want / kMsMinute) << "case " << i;
    }
}

TEST_F(RepeatOracle, CountedMonthsMatchStepping)
{
    for (int i = 0; i < 2000; ++i) {
        const int months = static_cast<int>(Uniform(0, 3) == 0 ? Uniform(1, 2) : Uniform(1, 40));
        int y = 0, m = 0, d = 0;
        DecodeDate(RandomMoment(), y, m, d);
        // Month ends more often than chance would give them.
        if (Uniform(0, 1) == 0)
            d = std::max(1, MonthDays(y, m) - static_cast<int>(Uniform(0, 3)));
        const TDateTime time = EncodeTime(static_cast<int>(Uniform(0, 23)), static_cast<int>(Uniform(0, 59)), 0);
        const TDateTime ownTime = Uniform(0, 2) == 0 ? time : EncodeTime(static_cast<int>(Uniform(0, 23)), 0, 0);
        const TDateTime start = EncodeDate(y, m, d) + ownTime;
        const std::int64_t f = Ms(start) + Uniform(-40LL * 86400000, 200LL * 366 * 86400000) + Uniform(0, 59999);
        SetNow(MsToDateTime(f));

        auto e = Plain(start);
        e->ETime = time;
        e->RunEveryXMon = months;
        e->RunEveryXDay = static_cast<int>(Uniform(0, 3));
        e->CalcNextDateTime(MsToDateTime(f));
        const std::int64_t want = SteppedMonths(start, time, f, months);
        ASSERT_EQ(Ms(e->EDateTime), want)
            << "case " << i << ": start " << Iso(start) << " follow " << Iso(MsToDateTime(f)) << " months " << months;
    }
}

} // namespace
