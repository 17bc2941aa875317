/*
 * Checks the computation of an event's next start against calendar moments worked out by hand.
 * Most tests are tables: for each row, Check sets the clock, builds a plain event, applies the
 * row's rules, computes and compares. Plain events have the daily rule off and all weekdays
 * allowed, so a row exercises just the rules it sets. One test instead runs the whole chain of a
 * start, the update of the next start and the following due test. The list tests fix the country
 * settings first, because list lines are dates in text form.
 */
#include "test_event_helpers.h"

#include "Errors.h"

#include <filesystem>
#include <functional>

namespace {

using TRules = std::function<void(TEvent&)>;

struct NextCase {
    std::string name;
    TDateTime start; // EDateTime before the computation
    // Applied after Plain has filled in date, time and start, so a rule can override any of them.
    TRules rules;
    TDateTime follow; // also the clock's now
    TDateTime expected;
};

TRules DayRepeat(int n)
{
    return [n](TEvent& e) { e.RunEveryXDay = n; };
}
TRules MinuteRepeat(int n)
{
    return [n](TEvent& e) { e.RunEveryXMin = n; };
}
TRules HourRepeat(int n)
{
    return [n](TEvent& e) { e.RunEveryXHour = n; };
}

// Days are numbered from 1 for Sunday to 7 for Saturday, so { 2 } means Monday only. All days are
// cleared first because a new event allows every one. An empty list leaves no day allowed.
TRules OnlyDays(std::vector<int> days, bool daily)
{
    return [days, daily](TEvent& e) {
        e.RunOnDays.fill(false);
        for (int d : days)
            e.RunOnDays[static_cast<std::size_t>(d)] = true;
        e.RunDaily = daily;
    };
}

TRules MonthEnd(TDateTime time, bool daily = false)
{
    return [time, daily](TEvent& e) {
        e.RunAtMonUltimo = true;
        // The month end takes its time of day from ETime, not from the start. A start at 09:00
        // with an ETime of 18:00 gives a month end at 18:00.
        e.ETime = time;
        e.RunDaily = daily;
    };
}

TDateTime MinutesBefore(TDateTime moment, std::int64_t minutes)
{
    return MsToDateTime(Ms(moment) - minutes * 60000);
}

class NextStart : public EventFixture {
protected:
    void Check(const NextCase& c)
    {
        // The clock and the follow moment are the same, so a rule gets the same today from either
        // of them.
        SetNow(c.follow);
        auto e = Plain(c.start);
        c.rules(*e);
        e->CalcNextDateTime(c.follow);
        // Moments are compared as whole milliseconds, since a TDateTime is a floating-point number
        // of days and equal moments may differ in the last bits.
        EXPECT_EQ(Ms(e->EDateTime), Ms(c.expected))
            << c.name << ": got " << Iso(e->EDateTime) << ", want " << Iso(c.expected);
    }
};

// The weekday rule moves on from the computed start and not from follow: Saturday January 13
// becomes Monday January 15 even when follow is February 1. With no weekday allowed the start
// stays as it is. An event without any repeat also keeps its date, even one in the past.
TEST_F(NextStart, RepeatsDailyAndWeekdays)
{
    // Repeats step from the start to the first moment not before follow. January 10 plus 7 days is
    // the 17th, still before January 20, so the 24th is next. A step that lands exactly on follow
    // counts: 10:00 plus two times 2 hours stays at 14:00.
    const std::vector<NextCase> cases = {
        { "day repeat 7", At(2024, 1, 10, 10), DayRepeat(7), At(2024, 1, 20, 12), At(2024, 1, 24, 10) },
        { "hour repeat decides over minutes", At(2024, 1, 10, 10),
            [](TEvent& e) {
                // The minutes would give 12:00, exactly at follow, so the expected 15:00 shows
                // that only the hours are used.
                e.RunEveryXHour = 5;
                e.RunEveryXMin = 30;
            },
            At(2024, 1, 10, 12), At(2024, 1, 10, 15) },
        { "months decide over days", At(2024, 1, 10, 10),
            [](TEvent& e) {
                // The day repeat alone would give January 21.
                e.RunEveryXMon = 1;
                e.RunEveryXDay = 1;
                e.ETime = EncodeTime(10, 0, 0);
            },
            At(2024, 1, 20, 12), At(2024, 2, 10, 10) },
        { "step exactly at follow counts", At(2024, 1, 10, 10), HourRepeat(2), At(2024, 1, 10, 14),
            At(2024, 1, 10, 14) },
        { "start not before follow stays", At(2024, 5, 1, 10), DayRepeat(1), At(2024, 4, 1), At(2024, 5, 1, 10) },
        { "daily after the start", At(2024, 3, 20, 10), [](TEvent& e) { e.RunDaily = true; },
            At(2024, 3, 20, 10, 0, 20), At(2024, 3, 21, 10) },
        { "daily uses today, not the old date", At(2024, 1, 2, 7, 30), [](TEvent& e) { e.RunDaily = true; },
            At(2024, 3, 20, 12), At(2024, 3, 21, 7, 30) },
        { "daily keeps ETime after a list start", At(2024, 3, 20, 3),
            [](TEvent& e) {
                // The last start came from the list at 03:00, but the daily rule goes by ETime, so
                // today's 06:00 is still to come.
                e.RunDaily = true;
                e.ETime = EncodeTime(6, 0, 0);
            },
            At(2024, 3, 20, 3, 0, 20), At(2024, 3, 20, 6) },
        { "daily keeps today's start still to come", At(2024, 3, 18, 10), [](TEvent& e) { e.RunDaily = true; },
            At(2024, 3, 20, 8), At(2024, 3, 20, 10) },
        { "only Monday, Saturday start", At(2024, 1, 13, 8), OnlyDays({ 2 }, false), At(2024, 1, 12, 12),
            At(2024, 1, 15, 8) },
        { "only Monday, daily after a Saturday", At(2024, 1, 13, 8), OnlyDays({ 2 }, true), At(2024, 1, 13, 8, 0, 20),
            At(2024, 1, 15, 8) },
        { "weekdays also for a past moment", At(2024, 1, 13, 8), OnlyDays({ 2 }, false), At(2024, 2, 1),
            At(2024, 1, 15, 8) },
        { "no allowed weekday leaves it", At(2024, 1, 13, 8), OnlyDays({}, false), At(2024, 1, 1), At(2024, 1, 13, 8) },
        { "one-time date in the past stays", At(2024, 3, 1, 10), [](TEvent&) {}, At(2024, 3, 20, 10),
            At(2024, 3, 1, 10) },
        { "semaphore-only keeps its moment", At(2024, 3, 1, 10),
            [](TEvent& e) {
                // Without this switch the minute repeat would move the start up to follow.
                e.RunSemOnly = true;
                e.RunEveryXMin = 1;
            },
            At(2024, 3, 20, 10), At(2024, 3, 1, 10) },
        { "error keeps its moment", At(2024, 3, 1, 10),
            [](TEvent& e) {
                // An event in error is left before any rule is applied, so the daily rule has no
                // effect.
                e.HasError = true;
                e.RunDaily = true;
            },
            At(2024, 3, 20, 10), At(2024, 3, 1, 10) },
    };
    for (const auto& c : cases)
        Check(c);
}

// A start in the minute before a daily start time must not cost today's start: the next start
// is counted from the minute after the start, which is that daily start's own minute.
TEST_F(NextStart, AStartInTheMinuteBeforeKeepsTodaysDailyStart)
{
    struct Case {
        std::string name;
        TDateTime start; // EDateTime before the start
        TRules rules;
        bool bySemaphore; // else the daemon itself starts then and only reads its configuration
        TDateTime started;
        TDateTime resumed; // the clock after the pause that follows a start
    };
    const auto daily = [](TEvent& e) { e.RunDaily = true; };
    const auto later = [](TDateTime moment, int ms) { return MsToDateTime(Ms(moment) + ms); };
    const TDateTime ten = At(2024, 3, 20, 10);
    const TDateTime halfMinuteBefore = At(2024, 3, 20, 9, 59, 30);
    // The next start is counted from 10:00:00, and a start exactly then still counts. In the third
    // case the start is at 09:59:59.980 and the clock resumes at 10:00:00.030. Counting from the
    // resumed clock would pass over today's 10:00 and give March 21.
    const std::vector<Case> cases = {
        { "daily at 10:00", ten, daily, true, halfMinuteBefore, later(halfMinuteBefore, 50) },
        { "every day at 10:00", At(2024, 3, 19, 10), DayRepeat(1), true, halfMinuteBefore,
            later(halfMinuteBefore, 50) },
        { "the pause crosses into 10:00", ten, daily, true, later(ten, -20), later(ten, 30) },
        { "daemon started at 09:59:30", At(2024, 1, 2, 10), daily, false, halfMinuteBefore, halfMinuteBefore },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Plain(c.start);
        c.rules(*e);
        // The path is set in every case, but the file is created only where a semaphore causes the
        // first start. Otherwise LastStart keeps its initial zero.
        e->SemPath = PathOf("go.sem");
        SetNow(c.started);
        if (c.bySemaphore) {
            WriteFile("go.sem", "");
            ASSERT_TRUE(e->Schedule(daemon_.Log));
            // The file goes away again so that the start expected at 10:00:05 can come only from
            // the time.
            std::filesystem::remove(PathOf("go.sem"));
        }
        SetNow(c.resumed);
        e->UpdateNextStart();
        EXPECT_EQ(Ms(e->EDateTime), Ms(ten)) << "got " << Iso(e->EDateTime);
        SetNow(At(2024, 3, 20, 10, 0, 5));
        e->CheckSemGone();
        // LastStart lies in the minute 09:59, so it does not block this one.
        EXPECT_TRUE(e->Schedule(daemon_.Log));
    }
}

TEST_F(NextStart, RepeatsFromLongPastDatesAreExact)
{
    const TDateTime now = At(2024, 3, 20, 10, 0, 2);
    // The first row spans 36525 days, or 52596000 steps of a minute, and needs one more because
    // 10:00:00 is before 10:00:02. An error repeated at each step would show here. In the second
    // row 10:00 is exactly 100000 intervals after the start, so 10:07 follows. The last row uses
    // the largest 32-bit interval, whose length in milliseconds needs 64 bits.
    const std::vector<NextCase> cases = {
        { "one minute, 100 years", At(1924, 3, 20, 10), MinuteRepeat(1), now, At(2024, 3, 20, 10, 1) },
        { "seven minutes", MinutesBefore(At(2024, 3, 20, 10), 7 * 100000), MinuteRepeat(7), now,
            At(2024, 3, 20, 10, 7) },
        { "hourly from 1950", At(1950, 6, 1, 0, 30), HourRepeat(1), now, At(2024, 3, 20, 10, 30) },
        { "odd interval from 1942", MinutesBefore(At(2024, 3, 20, 9, 59), 1439LL * 30000), MinuteRepeat(1439), now,
            At(2024, 3, 21, 9, 58) },
        { "seconds are kept", At(1990, 1, 1, 0, 0, 30), MinuteRepeat(1), now, At(2024, 3, 20, 10, 0, 30) },
        { "a huge interval", At(2024, 1, 1), MinuteRepeat(2147483647), now,
            MsToDateTime(Ms(At(2024, 1, 1)) + 2147483647LL * 60000) },
    };
    for (const auto& c : cases)
        Check(c);
}

TEST_F(NextStart, MonthlyRepeatKeepsTheStartDay)
{
    const auto keepTime = [](int n) { return [n](TEvent& e) { e.RunEveryXMon = n; }; };
    // Months are counted from the start and the day is shortened only for the month reached.
    // January 31 gives February 29, yet March has the 31st again. Stepping from the shortened date
    // would stay on the 29th for good.
    const std::vector<NextCase> cases = {
        { "31 into a leap February", At(2024, 1, 31, 10), keepTime(1), At(2024, 2, 10), At(2024, 2, 29, 10) },
        { "back to 31 in March", At(2024, 1, 31, 10), keepTime(1), At(2024, 3, 5), At(2024, 3, 31, 10) },
        { "31 into April", At(2024, 1, 31, 10), keepTime(1), At(2024, 4, 10), At(2024, 4, 30, 10) },
        { "31 into a common February", At(2023, 1, 31, 10), keepTime(1), At(2023, 2, 10), At(2023, 2, 28, 10) },
        { "30 over the year end", At(2023, 11, 30, 10), keepTime(3), At(2024, 1, 1), At(2024, 2, 29, 10) },
        { "29 February yearly, common year", At(2020, 2, 29, 10), keepTime(12), At(2021, 1, 1), At(2021, 2, 28, 10) },
        { "29 February yearly, leap year", At(2020, 2, 29, 10), keepTime(12), At(2024, 1, 1), At(2024, 2, 29, 10) },
        { "31 from 1899", At(1899, 12, 31, 10), keepTime(1), At(2024, 3, 20, 12), At(2024, 3, 31, 10) },
        { "two months from 31 December", At(2023, 12, 31, 10), keepTime(2), At(2024, 1, 15), At(2024, 2, 29, 10) },
        { "later in the month of follow", At(2024, 1, 10, 10), keepTime(1), At(2024, 3, 10, 10, 0, 1),
            At(2024, 4, 10, 10) },
        { "exactly at follow", At(2024, 1, 10, 10), keepTime(1), At(2024, 3, 10, 10), At(2024, 3, 10, 10) },
        { "time from ETime", At(2024, 1, 15, 8),
            [](TEvent& e) {
                // The start is at 08:00, but the months take their time from ETime, so the result
                // is at 09:30.
                e.RunEveryXMon = 1;
                e.ETime = EncodeTime(9, 30, 0);
            },
            At(2024, 1, 20), At(2024, 2, 15, 9, 30) },
        { "not before follow stays", At(2024, 5, 31, 10), keepTime(1), At(2024, 4, 1), At(2024, 5, 31, 10) },
        { "after a start on a shortened month, back to the start day", At(2024, 2, 29, 10),
            [](TEvent& e) {
                e.RunEveryXMon = 1;
                // EDate keeps the configured day after EDateTime was shortened. February 29 is its
                // month's last day and 31 does not fit there, so the repeat returns to the 31st in
                // March.
                e.EDate = At(2024, 1, 31);
            },
            At(2024, 2, 29, 10, 0, 20), At(2024, 3, 31, 10) },
        { "after April 30, back to the 31st", At(2024, 4, 30, 10),
            [](TEvent& e) {
                e.RunEveryXMon = 1;
                e.EDate = At(2023, 12, 31);
            },
            At(2024, 4, 30, 10, 0, 20), At(2024, 5, 31, 10) },
        { "a start day that fits is not taken from the date", At(2024, 2, 29, 10),
            [](TEvent& e) {
                e.RunEveryXMon = 1;
                // Day 15 fits into February, so the 29th was not a shortened day and is kept for
                // March.
                e.EDate = At(2024, 1, 15);
            },
            At(2024, 2, 29, 10, 0, 20), At(2024, 3, 29, 10) },
        { "a next start mid month keeps its own day", At(2024, 2, 20, 10),
            [](TEvent& e) {
                e.RunEveryXMon = 1;
                // February 20 is not a month's last day. It cannot come from shortening, so the 31
                // in EDate is not used.
                e.EDate = At(2024, 1, 31);
            },
            At(2024, 2, 20, 10, 0, 20), At(2024, 3, 20, 10) },
    };
    for (const auto& c : cases)
        Check(c);
}

TEST_F(NextStart, MonthlyRepeatBeyondYear9999IsAConversionError)
{
    SetNow(At(2024, 3, 20));
    auto e = Plain(At(2024, 1, 1, 10));
    // 200000 months are more than 16000 years, far beyond the last year that can be encoded. The
    // exception must reach the caller.
    e->RunEveryXMon = 200000;
    EXPECT_THROW(e->CalcNextDateTime(At(2024, 3, 20)), EConvertError);
}

TEST_F(NextStart, MonthEndAloneAndWithOtherRules)
{
    const TDateTime six = EncodeTime(18, 0, 0);
    // The month end is one more candidate, and the earliest start still to come wins. With the
    // daily rule, March 20 is followed by the 21st, and March 31 after 18:00 by April 1. A start
    // already ahead gives way only to an earlier month end: April 20 stays, while May 20 becomes
    // April 30.
    const std::vector<NextCase> cases = {
        { "leap February", At(2024, 1, 15, 18), MonthEnd(six), At(2024, 2, 10), At(2024, 2, 29, 18) },
        { "common February", At(2025, 1, 15, 18), MonthEnd(six), At(2025, 2, 10), At(2025, 2, 28, 18) },
        { "after the month end's start", At(2024, 1, 31, 18), MonthEnd(six), At(2024, 1, 31, 18, 0, 5),
            At(2024, 2, 29, 18) },
        { "from day zero through 1900", 0.0 + EncodeTime(6, 0, 0), MonthEnd(EncodeTime(6, 0, 0)), At(2024, 3, 20, 10),
            At(2024, 3, 31, 6) },
        { "with daily, mid month", At(2024, 3, 20, 18), MonthEnd(six, true), At(2024, 3, 20, 18, 0, 5),
            At(2024, 3, 21, 18) },
        { "with daily, last day", At(2024, 3, 31, 18), MonthEnd(six, true), At(2024, 3, 31, 18, 0, 5),
            At(2024, 4, 1, 18) },
        { "with daily, day before", At(2024, 3, 30, 18), MonthEnd(six, true), At(2024, 3, 30, 18, 0, 5),
            At(2024, 3, 31, 18) },
        { "adds a Sunday to weekdays", At(2024, 3, 29, 18),
            [](TEvent& e) {
                // March 29 is a Friday, so the weekdays alone would lead to Monday April 1. The
                // month end on Sunday the 31st is not held to them and comes first.
                OnlyDays({ 2, 3, 4, 5, 6 }, true)(e);
                e.RunAtMonUltimo = true;
                e.ETime = EncodeTime(18, 0, 0);
            },
            At(2024, 3, 29, 18, 0, 5), At(2024, 3, 31, 18) },
        { "a later start stays when the month end passed", At(2024, 4, 20, 9), MonthEnd(six), At(2024, 3, 31, 19),
            At(2024, 4, 20, 9) },
        { "the month end comes before a later start", At(2024, 5, 20, 9), MonthEnd(six), At(2024, 3, 31, 19),
            At(2024, 4, 30, 18) },
    };
    for (const auto& c : cases)
        Check(c);
}

class DateTimeList : public NextStart {
protected:
    void SetUp() override
    {
        // The base must run first because it saves the country settings that TearDown puts back.
        // Setting them earlier would save the test's own.
        NextStart::SetUp();
        SetCountry(Settings24());
    }
    // A bad line, a past moment, a later and an earlier future moment (follow 2024-03-20 10:00).
    static TRules WithList(
        std::vector<std::string> lines, TRules more = [](TEvent&) {})
    {
        // Both arguments are captured by copy, since the rule runs only later, when Check applies
        // it.
        return [lines, more](TEvent& e) {
            e.EDateTimeList = lines;
            more(e);
        };
    }
};

TEST_F(DateTimeList, EarliestFutureMomentWins)
{
    // The lines are not in order of time, so stopping at the first future one would give March 25
    // instead of the 22nd. Years may have two or four digits.
    const std::vector<std::string> lines = { "no date", "03/01/24 08:00:00", "03/25/2024 09:00:00",
        "03/22/24 07:00:00" };
    const TDateTime f = At(2024, 3, 20, 10);
    // A list moment must lie after follow, whereas a repeat may fall exactly on it. A computed
    // start before follow gives way to any future list moment, but stays if there is none. March
    // 24 is a Sunday and is taken although only Monday is allowed.
    const std::vector<NextCase> cases = {
        { "computed start later", At(2024, 3, 28, 10), WithList(lines), f, At(2024, 3, 22, 7) },
        { "computed start before follow", At(2024, 3, 1, 10), WithList(lines), f, At(2024, 3, 22, 7) },
        { "computed start earlier", At(2024, 3, 21, 10), WithList(lines), f, At(2024, 3, 21, 10) },
        { "a moment at follow never counts", At(2024, 3, 1, 10), WithList({ "03/20/24 10:00:00" }), f,
            At(2024, 3, 1, 10) },
        { "only bad and past lines", At(2024, 3, 1, 10), WithList({ "", "31/31/24", "03/19/24 23:59:59" }), f,
            At(2024, 3, 1, 10) },
        { "no weekday rule for the list", At(2024, 3, 1, 10), WithList({ "03/24/24 10:00:00" }, OnlyDays({ 2 }, false)),
            f, At(2024, 3, 24, 10) },
        { "the month end still comes first", At(2024, 3, 1, 10),
            WithList({ "04/05/24 10:00:00" }, MonthEnd(EncodeTime(18, 0, 0))), f, At(2024, 3, 31, 18) },
    };
    for (const auto& c : cases)
        Check(c);
}

TEST(DaysInMonthTest, GregorianLengths)
{
    // Rows are month, year, days. Century years are leap years only when divisible by 400, hence
    // 29 days in 2000 but 28 in 1900 and 2100. Months outside 1 to 12 give 0.
    const std::vector<std::tuple<int, int, int>> cases = {
        { 1, 2023, 31 },
        { 2, 2023, 28 },
        { 2, 2024, 29 },
        { 2, 2000, 29 },
        { 2, 1900, 28 },
        { 2, 2100, 28 },
        { 4, 2024, 30 },
        { 6, 2024, 30 },
        { 9, 2024, 30 },
        { 11, 2024, 30 },
        { 12, 2024, 31 },
        { 7, 2024, 31 },
        { 0, 2024, 0 },
        { 13, 2024, 0 },
    };
    for (const auto& [month, year, days] : cases)
        EXPECT_EQ(DaysInMonth(month, year), days) << month << "/" << year;
}

} // namespace
