// A simulated year of main-loop passes every six seconds: due test, then the next start after
// each start, for events of every kind of rule.
#include "test_event_helpers.h"

#include <functional>

namespace {

constexpr std::int64_t kMsMinute = 60000;

// One calendar minute, as the expected starts are judged.
struct Minute {
    std::int64_t index; // minutes since day zero
    int timeOfDay; // minutes since midnight
    int weekday; // 1 = Sunday .. 7 = Saturday
    int day, monthDays;
};

// Pairs a configured event with an independent rule for its due minutes. setup fills the TEvent,
// while due works on calendar facts alone, so a wrong calculation in the event cannot hide in its
// own expected list.
struct SimEvent {
    std::string name;
    std::function<void(TEvent&)> setup;
    std::function<bool(const Minute&)> due;
    // -1 means no window, which InWindow tests on windowFrom. The bounds repeat those that setup
    // puts in DoNotRunFrom and DoNotRunUntil and must be changed together with them.
    int windowFrom = -1, windowUntil = -1; // minutes since midnight
};

std::int64_t MinuteOf(TDateTime moment)
{
    return DateTimeToMinutes(moment);
}

// With first at 23:55 and a step of 7, 00:02 has offset 7 and is due, 00:03 has offset 8 and is
// not. A negative offset is refused first, as -7 % 7 is 0 too and would make a minute before the
// first start due.
bool Every(const Minute& m, TDateTime first, std::int64_t minutes)
{
    const std::int64_t offset = m.index - MinuteOf(first);
    return offset >= 0 && offset % minutes == 0;
}

bool Workday(const Minute& m)
{
    return m.weekday >= 2 && m.weekday <= 6;
}

bool InWindow(const SimEvent& s, int t)
{
    if (s.windowFrom < 0)
        return false;
    if (s.windowFrom < s.windowUntil)
        return s.windowFrom < t && t < s.windowUntil;
    // A window over midnight joins two parts of the day: with 22:00 to 06:00, minutes 1321 to 1439
    // and 0 to 359 are inside, while the bounds 1320 and 360 are not.
    return t > s.windowFrom || t < s.windowUntil;
}

// The member pointer selects which repeat field gets n, so one builder serves minutes, hours, days
// and months. Values are captured by copy because the returned function runs after the caller's
// locals are gone.
std::function<void(TEvent&)> Repeat(TDateTime first, int TEvent::*field, int n)
{
    return [first, field, n](TEvent& e) {
        e.RunDaily = false;
        e.EDate = DateOf(first);
        e.ETime = TimeOf(first);
        e.*field = n;
    };
}

std::function<void(TEvent&)> Daily(int h, int m, std::vector<int> days = { 1, 2, 3, 4, 5, 6, 7 })
{
    return [h, m, days](TEvent& e) {
        e.RunDaily = true;
        e.EDate = At(2024, 1, 1);
        e.ETime = EncodeTime(h, m, 0);
        // All flags are cleared first, so a weekday left out of days is off whatever the event
        // held before.
        e.RunOnDays.fill(false);
        for (int d : days)
            e.RunOnDays[static_cast<std::size_t>(d)] = true;
    };
}

std::vector<SimEvent> Events()
{
    const TDateTime every7 = At(2023, 12, 31, 23, 55);
    const TDateTime hours5 = At(2023, 6, 1, 3);
    const TDateTime days3 = At(2023, 12, 30, 14, 15);
    const TDateTime every50 = At(2023, 12, 1);
    const TDateTime every20 = At(2023, 12, 1, 0, 10);
    // These two minutes must match the valid 2024 lines that the test writes to e10list.vkd.
    const std::int64_t valentine = MinuteOf(At(2024, 2, 14, 3));
    const std::int64_t july = MinuteOf(At(2024, 7, 4, 23, 59));
    const std::vector<int> workdays = { 2, 3, 4, 5, 6 };
    std::vector<SimEvent> events = {
        { "every minute", Repeat(At(1924, 6, 1), &TEvent::RunEveryXMin, 1), [](const Minute&) { return true; } },
        { "every 7 minutes", Repeat(every7, &TEvent::RunEveryXMin, 7),
            [every7](const Minute& m) { return Every(m, every7, 7); } },
        { "every 5 hours", Repeat(hours5, &TEvent::RunEveryXHour, 5),
            [hours5](const Minute& m) { return Every(m, hours5, 300); } },
        { "every 3 days", Repeat(days3, &TEvent::RunEveryXDay, 3),
            [days3](const Minute& m) { return Every(m, days3, 3 * 1440); } },
        { "monthly on the 31st", Repeat(At(2023, 10, 31, 8), &TEvent::RunEveryXMon, 1),
            [](const Minute& m) { return m.timeOfDay == 8 * 60 && m.day == std::min(31, m.monthDays); } },
        { "daily", Daily(7, 30), [](const Minute& m) { return m.timeOfDay == 7 * 60 + 30; } },
        { "workdays", Daily(9, 0, workdays), [](const Minute& m) { return m.timeOfDay == 9 * 60 && Workday(m); } },
        { "month end",
            [](TEvent& e) {
                e.RunDaily = false;
                e.RunAtMonUltimo = true;
                e.EDate = At(2023, 12, 15);
                e.ETime = EncodeTime(18, 0, 0);
            },
            [](const Minute& m) { return m.timeOfDay == 18 * 60 && m.day == m.monthDays; } },
        { "workdays and month end",
            [workdays](TEvent& e) {
                // Daily runs first and the month-end rule is added on top, so either one makes a
                // day due: Sunday 31 March 2024 is due as a month end only.
                Daily(12, 0, workdays)(e);
                e.RunAtMonUltimo = true;
            },
            [](const Minute& m) { return m.timeOfDay == 12 * 60 && (Workday(m) || m.day == m.monthDays); } },
        { "daily and a list",
            [](TEvent& e) {
                Daily(6, 0)(e);
                e.DateTimeListFile = "e10list.vkd";
            },
            [valentine, july](
                const Minute& m) { return m.timeOfDay == 6 * 60 || m.index == valentine || m.index == july; } },
        { "every 50 minutes, not 22:00 to 06:00",
            [every50](TEvent& e) {
                // Grid minutes inside the window are dropped, not moved to its end. As 1440 is no
                // multiple of 50 the grid shifts daily, and on some days it hits 22:00 or 06:00
                // exactly, which must start.
                Repeat(every50, &TEvent::RunEveryXMin, 50)(e);
                e.DoNotRunFrom = EncodeTime(22, 0, 0);
                e.DoNotRunUntil = EncodeTime(6, 0, 0);
            },
            [every50](
                const Minute& m) { return Every(m, every50, 50) && !(m.timeOfDay > 22 * 60 || m.timeOfDay < 6 * 60); },
            22 * 60, 6 * 60 },
        { "every 20 minutes, not 09:00 to 17:00",
            [every20](TEvent& e) {
                Repeat(every20, &TEvent::RunEveryXMin, 20)(e);
                e.DoNotRunFrom = EncodeTime(9, 0, 0);
                e.DoNotRunUntil = EncodeTime(17, 0, 0);
            },
            [every20](
                const Minute& m) { return Every(m, every20, 20) && !(m.timeOfDay > 9 * 60 && m.timeOfDay < 17 * 60); },
            9 * 60, 17 * 60 },
    };
    return events;
}

// Asks due for every minute of the range, day by day. The result is ascending and free of
// duplicates, as the comparison with the recorded starts needs.
std::vector<std::int64_t> ExpectedStarts(const SimEvent& s, std::int64_t firstMinute, std::int64_t endMinute)
{
    std::vector<std::int64_t> starts;
    for (std::int64_t day = firstMinute / 1440; day * 1440 < endMinute; ++day) {
        int y = 0, mo = 0, d = 0;
        DecodeDate(static_cast<double>(day), y, mo, d);
        Minute m { 0, 0, DayOfWeek(static_cast<double>(day)), d, MonthDays(y, mo) };
        for (int t = 0; t < 1440; ++t) {
            m.index = day * 1440 + t;
            m.timeOfDay = t;
            if (m.index >= firstMinute && m.index < endMinute && s.due(m))
                starts.push_back(m.index);
        }
    }
    return starts;
}

class SimulatedYear : public EventFixture { };

TEST_F(SimulatedYear, EveryStartInItsMinuteOnceAndNeverInAWindow)
{
    SetCountry(Settings24());
    // Passes fall on seconds 2, 8 and so on up to 56, ten in each minute, so an event that stays
    // due after its start would be recorded more than once.
    const std::int64_t t0 = Ms(At(2024, 1, 1, 0, 0, 2));
    const std::int64_t t1 = Ms(At(2025, 1, 1));
    SetNow(MsToDateTime(t0));

    // Years with four and with two digits are both taken; the unreadable line and the moment in
    // 2023 must add no start and raise no error.
    WriteFile("e10list.vkd", "07/04/2024 23:59:00\r\nnot a date\r\n02/14/24 03:00:00\r\n01/01/23 10:00:00\r\n");
    const std::vector<SimEvent> sims = Events();
    std::vector<std::unique_ptr<TEvent>> events;
    for (const auto& s : sims) {
        events.push_back(std::make_unique<TEvent>());
        s.setup(*events.back());
        events.back()->ProofConfig();
        events.back()->UpdateNextStart();
    }

    std::vector<std::vector<std::int64_t>> starts(sims.size());
    std::vector<int> offMinute(sims.size(), 0);
    // t and the test clock move by the same 6000 ms, so minute describes the very time that
    // Schedule sees.
    for (std::int64_t t = t0; t < t1; t += 6000, clock_.Advance(6000)) {
        const std::int64_t minute = t / kMsMinute;
        for (std::size_t i = 0; i < events.size(); ++i) {
            TEvent& e = *events[i];
            e.CheckSemGone();
            if (!e.Schedule(daemon_.Log))
                continue;
            // EDateTime must be compared before UpdateNextStart replaces it with the following
            // start.
            offMinute[i] += MinuteOf(e.EDateTime) != minute;
            starts[i].push_back(minute);
            e.UpdateNextStart();
        }
    }

    const std::int64_t firstMinute = t0 / kMsMinute + 1; // the pass at 00:00:02 comes after 00:00
    const std::int64_t endMinute = t1 / kMsMinute;
    for (std::size_t i = 0; i < sims.size(); ++i) {
        SCOPED_TRACE(sims[i].name);
        EXPECT_FALSE(events[i]->HasError) << events[i]->ErrorText;
        EXPECT_EQ(offMinute[i], 0);
        int inWindow = 0;
        for (std::int64_t m : starts[i])
            inWindow += InWindow(sims[i], static_cast<int>(m % 1440));
        EXPECT_EQ(inWindow, 0);
        const auto expected = ExpectedStarts(sims[i], firstMinute, endMinute);
        // Two empty lists would match, so a rule that yields nothing must fail here instead of
        // passing unnoticed.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(starts[i].size(), expected.size());
        // The four-iterator form stops at the end of the shorter list, so either side may be at
        // its end and must not be dereferenced then; the message prints "nothing" for that side.
        const auto [got, want] = std::mismatch(starts[i].begin(), starts[i].end(), expected.begin(), expected.end());
        if (got != starts[i].end() || want != expected.end())
            ADD_FAILURE() << "first difference: started "
                          << (got != starts[i].end() ? Iso(static_cast<double>(*got) / 1440) : "nothing")
                          << ", expected "
                          << (want != expected.end() ? Iso(static_cast<double>(*want) / 1440) : "nothing");
    }
}

// A list moment before the rules' next start: after its start the rules' own starts follow,
// none of them lost or moved, and no list moment that is gone comes back. Two days from Sunday
// 3 January 2027, the list moment at 3:15 am that Sunday.
struct ListStartCase {
    const char* name;
    std::function<void(TEvent&)> rules;
    std::vector<TDateTime> starts;
    const char* textAfterListStart;
};

TEST_F(SimulatedYear, AfterAListStartTheRulesStartsFollow)
{
    const TDateTime sunday = At(2027, 1, 3);
    const auto noon = [sunday](int days, bool daily, std::vector<int> weekdays) {
        return [sunday, days, daily, weekdays](TEvent& e) {
            e.RunDaily = daily;
            e.EDate = sunday;
            e.ETime = EncodeTime(12, 0, 0);
            e.RunOnDays.fill(false);
            for (int d : weekdays)
                e.RunOnDays[static_cast<std::size_t>(d)] = true;
            e.RunEveryXDay = days;
        };
    };
    const std::vector<int> workdays = { 2, 3, 4, 5, 6 };
    const std::vector<int> everyDay = { 1, 2, 3, 4, 5, 6, 7 };
    const TDateTime listMoment = sunday + EncodeTime(3, 15, 0);
    const std::vector<ListStartCase> cases = {
        { "12:00 pm, Monday to Friday", noon(0, false, workdays), { listMoment, At(2027, 1, 4, 12) },
            "at 12:00 pm tomorrow." },
        { "12:00 pm, every day allowed", noon(0, false, everyDay), { listMoment, At(2027, 1, 3, 12) },
            "at 12:00 pm today." },
        { "daily at 12:00 pm, Monday to Friday", noon(0, true, workdays), { listMoment, At(2027, 1, 4, 12) },
            "at 12:00 pm tomorrow." },
        { "every day at 12:00 pm", noon(1, false, everyDay), { listMoment, At(2027, 1, 3, 12), At(2027, 1, 4, 12) },
            "at 12:00 pm today." },
        { "every 4 hours from 2:00 am",
            [sunday](TEvent& e) {
                e.RunDaily = false;
                e.EDate = sunday;
                e.ETime = EncodeTime(2, 0, 0);
                e.RunEveryXHour = 4;
            },
            {}, "at 6:00 am today." },
    };
    WriteFile("e1list.vkd", "01/03/27 3:15:00 am\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TDateTime> expected = c.starts;
        if (expected.empty()) {
            for (int h = 2; h < 48; h += 4)
                expected.push_back(sunday + h / 24.0);
            expected.insert(expected.begin() + 1, listMoment);
        }
        SetNow(sunday + EncodeTime(0, 0, 2));
        TEvent e;
        c.rules(e);
        e.DateTimeListFile = "e1list.vkd";
        e.ProofConfig();
        e.UpdateNextStart();
        std::vector<std::int64_t> starts;
        std::string afterListStart;
        for (const TDateTime end = sunday + 2; Now() < end; clock_.Advance(6000)) {
            if (!e.Schedule(daemon_.Log))
                continue;
            starts.push_back(MinuteOf(Now()));
            e.UpdateNextStart();
            if (starts.back() == MinuteOf(listMoment))
                afterListStart = e.NextStartText();
        }
        EXPECT_EQ(afterListStart, c.textAfterListStart);
        std::vector<std::int64_t> want;
        for (TDateTime t : expected)
            want.push_back(MinuteOf(t));
        EXPECT_EQ(starts, want);
    }
}

} // namespace
