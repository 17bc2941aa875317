/*
 * Checks how a forbidden time window and the moment of the last start shape an event's next start.
 * Window cases go through one helper that computes the next moment, has it judged, and then
 * compares both the moment and the error state. The other tests drive the event through
 * UpdateNextStart, partly after a Schedule call, because a start already made changes which moment
 * may come next. The clock must be set before each computation, since the results count from it.
 */
#include "test_event_helpers.h"

#include <functional>

namespace {

struct WindowCase {
    std::string name;
    TDateTime start;
    std::function<void(TEvent&)> rules;
    // Times of day as fractions of a day. A bound of 0.0 switches the window off, so midnight
    // cannot serve as a bound.
    TDateTime from, until;
    TDateTime now;
    TDateTime expected;
    bool allowed;
    std::string errorText; // when not allowed
};

TDateTime T(int h, int m = 0)
{
    return EncodeTime(h, m, 0);
}

auto Hourly = [](TEvent& e) { e.RunEveryXHour = 1; };
auto Daily = [](TEvent& e) { e.RunDaily = true; };
auto Once = [](TEvent&) {};

class ForbiddenWindow : public EventFixture {
protected:
    // EDateTime is read after both calls, so the expected moment is their joint result. A refused
    // start sets HasError, notime and the text, and still leaves the last computed moment in
    // EDateTime.
    void Check(const WindowCase& c)
    {
        SetNow(c.now);
        auto e = Plain(c.start);
        c.rules(*e);
        e->DoNotRunFrom = c.from;
        e->DoNotRunUntil = c.until;
        e->CalcNextDateTime(c.now);
        const bool allowed = e->ProofDateTime();
        // Moments are fractions of days, and two ways of reaching the same one may differ in the
        // last bits, so milliseconds are compared.
        EXPECT_EQ(Ms(e->EDateTime), Ms(c.expected))
            << c.name << ": got " << Iso(e->EDateTime) << ", want " << Iso(c.expected);
        EXPECT_EQ(allowed, c.allowed) << c.name;
        EXPECT_EQ(e->HasError, !c.allowed) << c.name;
        EXPECT_EQ(e->notime, !c.allowed) << c.name;
        EXPECT_EQ(e->ErrorText, c.allowed ? "" : c.errorText) << c.name;
    }
};

TEST_F(ForbiddenWindow, EveryShapeAndItsBounds)
{
    // A repeat shorter than a day steps along its own grid until it leaves the window: hourly from
    // 20:30 goes on to 06:30, not 06:00, and every 5 hours from 21:00 passes over 02:00 and lands
    // on 07:00. Steps of whole days meet the window at the same time again, so a daily 10:00
    // between 09:00 and 11:00 ends as an error. The bounds themselves are allowed.
    const std::vector<WindowCase> cases = {
        { "over midnight, hourly at 23:00", At(2024, 3, 20, 23), Hourly, T(22), T(6), At(2024, 3, 20, 22, 30),
            At(2024, 3, 21, 6), true, "" },
        { "over midnight, hourly at half past", At(2024, 3, 20, 20, 30), Hourly, T(22), T(6), At(2024, 3, 20, 22, 10),
            At(2024, 3, 21, 6, 30), true, "" },
        { "over midnight, early part today", At(2024, 3, 19), Hourly, T(22), T(6), At(2024, 3, 20, 0, 30),
            At(2024, 3, 20, 6), true, "" },
        { "over midnight, early part tomorrow", At(2024, 3, 20, 21), [](TEvent& e) { e.RunEveryXHour = 5; }, T(22),
            T(6), At(2024, 3, 20, 21, 0, 5), At(2024, 3, 21, 7), true, "" },
        { "day window, half-hourly", At(2024, 3, 20), [](TEvent& e) { e.RunEveryXMin = 30; }, T(9), T(11),
            At(2024, 3, 20, 9, 10), At(2024, 3, 20, 11), true, "" },
        { "daily inside the window", At(2024, 3, 20, 10), Daily, T(9), T(11), At(2024, 3, 20, 8), At(2024, 3, 21, 10),
            false, "10:00 am forbidden, run by sem ok" },
        { "a later day inside the window", At(2024, 3, 19, 10), [](TEvent& e) { e.RunEveryXDay = 1; }, T(9), T(11),
            At(2024, 3, 20, 12), At(2024, 3, 21, 10), false, "10:00 am forbidden, run by sem ok" },
        { "a bound at 00:00 means no window", At(2024, 3, 21, 3), Once, 0.0, T(6), At(2024, 3, 20, 12),
            At(2024, 3, 21, 3), true, "" },
        { "the other bound at 00:00", At(2024, 3, 21, 3), Once, T(22), 0.0, At(2024, 3, 20, 12), At(2024, 3, 21, 3),
            true, "" },
        { "at From", At(2024, 3, 21, 22), Once, T(22), T(6), At(2024, 3, 20, 12), At(2024, 3, 21, 22), true, "" },
        { "at Until", At(2024, 3, 21, 6), Once, T(22), T(6), At(2024, 3, 20, 12), At(2024, 3, 21, 6), true, "" },
        { "at From, day window", At(2024, 3, 21, 9), Once, T(9), T(11), At(2024, 3, 20, 12), At(2024, 3, 21, 9), true,
            "" },
        { "at Until, day window", At(2024, 3, 21, 11), Once, T(9), T(11), At(2024, 3, 20, 12), At(2024, 3, 21, 11),
            true, "" },
        { "equal bounds hold nothing", At(2024, 3, 21, 5), Once, T(5), T(5), At(2024, 3, 20, 12), At(2024, 3, 21, 5),
            true, "" },
        { "outside a day window", At(2024, 3, 21, 12), Once, T(9), T(11), At(2024, 3, 20, 12), At(2024, 3, 21, 12),
            true, "" },
        { "one-time start inside", At(2024, 3, 21, 23, 30), Once, T(22), T(6), At(2024, 3, 20, 12),
            At(2024, 3, 21, 23, 30), false, "11:30 pm forbidden, run by sem ok" },
        { "semaphore-only keeps its moment, still judged", At(2024, 3, 20, 23), [](TEvent& e) { e.RunSemOnly = true; },
            T(22), T(6), At(2024, 3, 20, 12), At(2024, 3, 20, 23), false, "11:00 pm forbidden, run by sem ok" },
        { "semaphore-only outside", At(2024, 3, 20, 13), [](TEvent& e) { e.RunSemOnly = true; }, T(22), T(6),
            At(2024, 3, 20, 12), At(2024, 3, 20, 13), true, "" },
    };
    for (const auto& c : cases)
        Check(c);
}

TEST_F(ForbiddenWindow, ErrorTextFollowsTheCountrysClock)
{
    // The settings must change before Check, which has the error text built; here the hour gets
    // its leading zero and no am or pm.
    SetCountry(Settings24('.', 1, true));
    Check({ "24-hour clock", At(2024, 3, 20, 9, 5), Daily, T(9), T(11), At(2024, 3, 20, 8), At(2024, 3, 21, 9, 5),
        false, "09:05 forbidden, run by sem ok" });
}

TEST_F(ForbiddenWindow, AnErrorStopsLaterComputations)
{
    SetNow(At(2024, 3, 20, 8));
    auto e = Plain(At(2024, 3, 20, 10));
    e->RunDaily = true;
    e->DoNotRunFrom = T(9);
    e->DoNotRunUntil = T(11);
    e->UpdateNextStart();
    ASSERT_TRUE(e->HasError);
    // The exact value is kept, without rounding to milliseconds, because a failed event must leave
    // EDateTime untouched although five days go by.
    const TDateTime kept = e->EDateTime;
    SetNow(At(2024, 3, 25, 8));
    e->UpdateNextStart();
    EXPECT_EQ(e->EDateTime, kept);
}

class UpdateNext : public EventFixture { };

TEST_F(UpdateNext, UsesNowAsFollowTime)
{
    // The minute grid starts a century back, yet the result is the first grid minute after
    // 10:00:02, that is 10:01.
    SetNow(At(2024, 3, 20, 10, 0, 2));
    auto e = Plain(At(1924, 3, 20, 10));
    e->RunEveryXMin = 1;
    e->UpdateNextStart();
    EXPECT_EQ(Ms(e->EDateTime), Ms(At(2024, 3, 20, 10, 1)));
}

TEST_F(UpdateNext, AfterAStartTheNextStartLiesInALaterMinute)
{
    // A start time with seconds: the pass at 10:00:02 starts it, and a next start of 10:00:30
    // could never be found due again.
    SetNow(At(2024, 3, 20, 10, 0, 2));
    auto e = Plain(At(2024, 3, 20, 10, 0, 30));
    e->RunDaily = true;
    // Due is judged by the minute: at 10:00:02 a start set for 10:00:30 already goes.
    ASSERT_TRUE(e->Schedule(daemon_.Log));
    e->UpdateNextStart();
    EXPECT_EQ(Ms(e->EDateTime), Ms(At(2024, 3, 21, 10, 0, 30)));

    // A configuration read in that minute keeps it.
    auto fresh = Plain(At(2024, 3, 20, 10, 0, 30));
    fresh->RunDaily = true;
    fresh->UpdateNextStart();
    EXPECT_EQ(Ms(fresh->EDateTime), Ms(At(2024, 3, 20, 10, 0, 30)));
}

TEST_F(UpdateNext, ThePauseAfterAStartAtTheEndOfAMinuteKeepsTheNextMinutesStart)
{
    // A start semaphore makes a one-minute repeat due at 10:00:59.980; the main loop computes
    // the next start after its pause of 50 ms, in the next minute.
    WriteFile("go.sem", "");
    SetNow(MsToDateTime(Ms(At(2024, 3, 20, 10, 0, 59)) + 980));
    auto e = Plain(At(2024, 3, 20, 9, 30));
    e->RunEveryXMin = 1;
    // Setting the start to 10:01 by hand leaves the semaphore file as the only reason to start at
    // 10:00.
    e->EDateTime = At(2024, 3, 20, 10, 1);
    e->SemPath = PathOf("go.sem");
    ASSERT_TRUE(e->Schedule(daemon_.Log));
    // The clock now reads 10:01:00.030, already past 10:01:00; counting from this moment would
    // give 10:02 and lose a start.
    clock_.Advance(50);
    e->UpdateNextStart();
    EXPECT_EQ(Ms(e->EDateTime), Ms(At(2024, 3, 20, 10, 1))) << Iso(e->EDateTime);
    SetNow(At(2024, 3, 20, 10, 1, 5));
    EXPECT_TRUE(e->Schedule(daemon_.Log));

    // Long after the last decision the next start counts from now.
    SetNow(At(2024, 3, 20, 10, 5, 1));
    e->UpdateNextStart();
    EXPECT_EQ(Ms(e->EDateTime), Ms(At(2024, 3, 20, 10, 6)));
}

TEST_F(UpdateNext, AListMomentLaterInTheStartMinuteIsPassed)
{
    SetCountry(Settings24());
    SetNow(At(2024, 3, 20, 10, 0, 2));
    auto e = Plain(At(2024, 3, 20, 10));
    e->RunEveryXHour = 1;
    // 10:00:40 is later than now but in the minute just started, so it is skipped; 10:20 then
    // comes before the hourly 11:00.
    e->EDateTimeList = { "03/20/24 10:00:40", "03/20/24 10:20:00" };
    ASSERT_TRUE(e->Schedule(daemon_.Log));
    e->UpdateNextStart();
    EXPECT_EQ(Ms(e->EDateTime), Ms(At(2024, 3, 20, 10, 20)));
}

} // namespace
