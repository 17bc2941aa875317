// The main loop in simulated time: order of the table, sign of life, log mail, clock jumps,
// configuration changes, reread and end semaphores, the activity display.
#include "DaemonFixture.h"

#include "Console.h"
#include "FileWatch.h"
#include "Files.h"
#include "IniFiles.h"
#include "LocalTime.h"
#include "TextFiles.h"
#include "UConfig.h"
#include "UDaemon.h"
#include "UMainLoop.h"
#include "UPrompts.h"
#include "UScreens.h"
#include "UStart.h"
#include "UStartup.h"
#include "UVelkoBase.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The table needs an event, but nothing may start by itself: this one runs on a semaphore alone,
// and no test here makes never.sem. Tests append a comment line such as ";a" to give the file a
// new content with the same events.
const std::string kIdleConfig = "[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\n"
                                "RunSemOnly=True\r\nSemPath=never.sem\r\n";

// The date is a Wednesday, which the display test ("We 03/20/24") and the StartEvent log line rely
// on. A moment is counted in days, so the time of day is added as a fraction: 12:00 adds 0.5.
TDateTime Today(int hour, int minute, int second = 0)
{
    return EncodeDate(2024, 3, 20) + EncodeTime(hour, minute, second);
}

// Kept outside the fixture so that the plain function below can reach it. SetUp sets it back to
// zero, otherwise the count of one case would run on into the next.
int mailStarts = 0;
// Takes the place of the real mail start in the loop state, so a pass that decides to send the log
// merely raises the counter.
void CountMailStart(TDaemon&)
{
    ++mailStarts;
}

// Base of the suites below. A test either calls RunPass itself and moves the clock by hand, or
// runs Schedule whole and steers it from the clock's sleep hook, which is also where the ending q
// comes from.
class MainLoopTest : public DaemonFixture {
protected:
    void SetUp() override
    {
        DaemonFixture::SetUp();
        state_.StartLogMail = CountMailStart;
        mailStarts = 0;
        // Matches the hour at which the simulated clock starts; the sign-of-life cases count from
        // it.
        status_.SignHour = 10;
        ReadConfig(kIdleConfig);
        WriteHeader(daemon_);
        // Tests that call RunPass without BeginSchedule would otherwise have no valid moment of a
        // previous pass, and the first pass could take the difference for a clock jump and reread.
        state_.PreviousPassMs = RealNowMs();
    }
    void TearDown() override
    {
        // Event starts run on threads of their own that use the daemon and its log, so they must
        // have ended before the base fixture takes anything down.
        daemon_.Threads.WaitAll(TThreadKind::Start);
        // Hooks capture locals of the test body by reference. A test that stopped early at an
        // ASSERT has not cleared its hook, so it is done here as well.
        clock_.OnSleep({});
        DaemonFixture::TearDown();
    }

    // Writes the configuration file, reads it and takes its time stamp as the one seen last.
    void ReadConfig(const std::string& text)
    {
        // The order matters: the stamp is taken last, from the file just written, so that
        // ConfigChanged finds no difference until a test writes again. Reading also replaces
        // settings, therefore tests set their own values in settings_ after this call.
        WriteFile("velkodar.cfg", text);
        ReadFirstConfig(daemon_);
        TakeConfigStamp();
    }
    void TakeConfigStamp()
    {
        // Modification time in nanoseconds, size and whether the file was found are the three
        // values kept for the comparison.
        const TFileInfo info = StatFile(paths_.CfgPathName);
        status_.CfgFileInfo = { info.MTimeNs, info.Size, info.Found };
    }

    // Runs the whole loop until the simulated clock reaches the moment; a q then ends it.
    void RunLoopUntil(TDateTime end)
    {
        // The hook is called for sleeps of whichever thread uses the clock. Just the main thread's
        // sleeps belong to the loop, so its id is noted before the loop starts.
        const auto mainThread = std::this_thread::get_id();
        bool pushed = false;
        clock_.OnSleep([&, mainThread](TTestClock& c) {
            // The moment is looked at after a sleep has moved the clock, so the loop may run
            // slightly past the end given. The flag keeps a second q from being left in the key
            // queue.
            if (!pushed && std::this_thread::get_id() == mainThread && c.Now() >= end) {
                pushed = true;
                Con().PushKey('q');
            }
        });
        Schedule(daemon_, state_);
        // The hook refers to locals of this method and must go before they do.
        clock_.OnSleep({});
    }

    // Passes of RunPass, the clock moved on by the step after each.
    void RunPasses(int passes, std::int64_t stepMs)
    {
        // No idle wait takes place here, so the whole step lies between two passes as the jump
        // rule sees it: up to 60000 ms is ordinary running, a longer step such as 70000 counts as
        // a jump.
        for (int i = 0; i < passes; ++i) {
            RunPass(daemon_, state_);
            clock_.Advance(stepMs);
        }
    }

    // Exit code of the pass's end, or -1 when the pass returned.
    int EndCodeOfPass()
    {
        // The end semaphore leaves the pass by an exception that carries the exit code. The codes
        // expected here are 0 or more, so -1 cannot be mistaken for one.
        try {
            RunPass(daemon_, state_);
        } catch (const TProgramExit& exit) {
            return exit.Code;
        }
        return -1;
    }

    // Whole log lines that end with the text.
    std::vector<std::string> RawLogLines(const std::string& text) const
    {
        // Returns the line with its prefix, because callers check the mark in column 0 and the
        // time in columns 9 to 16. To compare the bare message, CountLog is the one to use.
        std::vector<std::string> found;
        const std::string all = ReadFile("velkodar.log");
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find("\r\n", start);
            // A last line without a line end still counts; adding 2 then puts start beyond the
            // text and ends the loop.
            if (end == std::string::npos)
                end = all.size();
            const std::string line = all.substr(start, end - start);
            if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
                found.push_back(line);
            start = end + 2;
        }
        return found;
    }
    int CountLog(const std::string& text) const
    {
        // Compares the whole message for equality, so a message that merely contains the text is
        // not counted.
        const auto texts = LogTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }

    // Built together with the fixture, thus before SetUp, and its file watch with it. A test that
    // needs the watch to fail must therefore make a state of its own.
    TLoopState state_;
};

// ---- SortEvents ----

struct TEventSpec {
    std::string Name;
    // A value of -1.0 is used in the cases for an event that has no next start.
    TDateTime Next;
    bool SemOnly = false;
};

// The table counts from 1: specs[0] goes to slot 1 and slot 0 stays empty. The array has MaxEvents
// + 1 slots, so there may be at most MaxEvents specs. The events are handed over with the array
// and belong to the table afterwards.
void SetEvents(TEventTable& events, const std::vector<TEventSpec>& specs)
{
    std::array<std::unique_ptr<TEvent>, MaxEvents + 1> table;
    for (size_t i = 0; i < specs.size(); ++i) {
        auto e = std::make_unique<TEvent>();
        e->Name = specs[i].Name;
        e->EDateTime = specs[i].Next;
        e->RunSemOnly = specs[i].SemOnly;
        table[i + 1] = std::move(e);
    }
    events.Replace(std::move(table), static_cast<int>(specs.size()));
}

// Reads slots 1 to Count(), the same numbering that SetEvents fills.
std::vector<std::string> TableOrder(const TEventTable& events)
{
    std::vector<std::string> names;
    for (int i = 1; i <= events.Count(); ++i)
        names.push_back(events.At(i).Name);
    return names;
}

// Events is the table before the sort and Expected the names after it; Title becomes part of the
// test's name and so must consist of letters and digits.
struct TSortCase {
    const char* Title;
    std::vector<TEventSpec> Events;
    std::vector<std::string> Expected;
};

class SortEventsTest : public MainLoopTest, public ::testing::WithParamInterface<TSortCase> { };

// Two rules show in the cases. The sort does not keep equal starts in order: late 12:00, early1
// 11:00, early2 11:00 become early2, early1, late, as one exchange of first and last gives. Then
// starts already past turn to the back: at 10:00, starts of 12:00, 9:00 and 11:00 sort to 9, 11,
// 12 and end as 11, 12, 9. If no event lies ahead, the turning stops after one full round and
// leaves the sorted order.
TEST_P(SortEventsTest, OrdersTheTable)
{
    SetEvents(daemon_.EventTable, GetParam().Events);
    SortEvents(daemon_);
    EXPECT_EQ(TableOrder(daemon_.EventTable), GetParam().Expected);
}

// The fixture's clock stands at 20 March 2024, 10:00.
INSTANTIATE_TEST_SUITE_P(Cases, SortEventsTest,
    ::testing::Values(TSortCase { "EqualStartsAsTheSelectionSortLeavesThem",
                          { { "late", Today(12, 0) }, { "early1", Today(11, 0) }, { "early2", Today(11, 0) } },
                          { "early2", "early1", "late" } },
        TSortCase { "AscendingByNextStart", { { "c", Today(13, 0) }, { "a", Today(10, 30) }, { "b", Today(11, 15) } },
            { "a", "b", "c" } },
        TSortCase { "AllSemaphoreOnlyLeftAsSortedAfterOneTurn",
            { { "s2", Today(12, 0), true }, { "s1", Today(11, 0), true }, { "s3", Today(13, 0), true } },
            { "s1", "s2", "s3" } },
        TSortCase { "SemaphoreOnlyFirstTurnsToTheBack", { { "timed", Today(12, 0) }, { "semonly", -1.0, true } },
            { "timed", "semonly" } },
        TSortCase { "AllInThePastLeftAsSortedAfterOneTurn", { { "nine", Today(9, 0) }, { "eight", Today(8, 0) } },
            { "eight", "nine" } },
        TSortCase { "PastStartsTurnToTheBack",
            { { "later", Today(12, 0) }, { "past", Today(9, 0) }, { "soon", Today(11, 0) } },
            { "soon", "later", "past" } },
        TSortCase { "AllAtMidnightNeverReordered",
            { { "m1", EncodeDate(2024, 3, 22) }, { "m2", EncodeDate(2024, 3, 21) }, { "unset", -1.0 } },
            { "m1", "m2", "unset" } },
        TSortCase { "SingleEventUnchanged", { { "only", Today(9, 0) } }, { "only" } }),
    [](const auto& param) { return std::string(param.param.Title); });

TEST_F(MainLoopTest, RotateMovesTheFirstToTheEnd)
{
    SetEvents(daemon_.EventTable, { { "a", 1.0 }, { "b", 2.0 }, { "c", 3.0 } });
    daemon_.EventTable.Rotate();
    EXPECT_EQ(TableOrder(daemon_.EventTable), (std::vector<std::string> { "b", "c", "a" }));
    // Positions count from 1, so this exchanges the first and last of b, c, a.
    daemon_.EventTable.Swap(1, 3);
    EXPECT_EQ(TableOrder(daemon_.EventTable), (std::vector<std::string> { "a", "c", "b" }));
}

// ---- Sign of life ----

struct TSignCase {
    // Interval in hours, with 0 for no sign at all. With a start hour of 10, an interval of 1
    // gives lines at 11:00 and 12:00, while 24 comes round to hour 10 again and so writes at once.
    int SignTime;
    std::vector<std::string> Times; // time of each sign-of-life line
};

class SignOfLifeTest : public MainLoopTest, public ::testing::WithParamInterface<TSignCase> { };

TEST_P(SignOfLifeTest, WritesTheLineAtTheSignHours)
{
    settings_.SignTime = GetParam().SignTime;
    // Ending at 12:30 leaves room for the sign of 12:00 but not for one at 13:00.
    RunLoopUntil(Today(12, 30));
    std::vector<std::string> times;
    for (const auto& line : RawLogLines("VKD nothing happened, but I am still active.")) {
        EXPECT_EQ(line[0], '#');
        // Eight characters from column 9 are the time as hh:mm:ss. Comparing the full list also
        // shows that a sign hour with many passes writes one line.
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
    // The next hour wraps at midnight: 22 + 3 = 25 becomes 1.
    EXPECT_EQ(status_.SignHour, 1);
    // The sign is meant to appear even with logging switched off, unlike ordinary lines.
    EXPECT_EQ(CountLog("nothing happened, but I am still active."), 1);
}

// ---- Daily log mail ----

struct TMailCase {
    // Start, StepMs and Passes together decide which passes fall into 23:59. From 23:58:00, 40
    // passes of 6 s cover four minutes and put ten passes into that minute, yet one mail is
    // expected.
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
    // Called after the clock is set, so that the move from 10:00 to the case's start is not itself
    // seen as a jump by the first pass.
    BeginSchedule(daemon_, state_);
    settings_.EmailLog = c.EmailLog;
    RunPasses(c.Passes, c.StepMs);
    EXPECT_EQ(mailStarts, c.Expected);
}

// In the busy case the passes come at 23:58:50 and, 70 s later, at 00:00:00. None falls into
// 23:59, so no mail is started and none is made up for afterwards. The last case shows that the
// hour counts as well as the minute: 10:59 starts nothing.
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
    // The end lies on the next day, a minute past midnight, so the loop lives through the whole of
    // 23:59 with its real idle waits.
    RunLoopUntil(EncodeDate(2024, 3, 21) + EncodeTime(0, 1, 0));
    EXPECT_EQ(mailStarts, 1);
}

// ---- Clock jump ----

struct TJumpCase {
    // Difference between two passes, in either direction; the limit itself, 60000, still counts as
    // ordinary running.
    std::int64_t DeltaMs;
    bool Jump;
};

class ClockJumpTest : public MainLoopTest, public ::testing::WithParamInterface<TJumpCase> { };

TEST_P(ClockJumpTest, RereadsAfterAJumpOfMoreThanAMinute)
{
    BeginSchedule(daemon_, state_);
    // This pass leaves its own moment as the previous one, so the next pass sees exactly the
    // difference set below.
    RunPass(daemon_, state_);
    clock_.Advance(GetParam().DeltaMs);
    daemon_.Log.LoggingEnabled = false; // the jump line does not depend on it; the reread switches it on
    RunPass(daemon_, state_);
    const int expected = GetParam().Jump ? 1 : 0;
    EXPECT_EQ(CountLog("someone changed the time... I'm going to reread config, recalculate and resort the "
                       "events now."),
        expected);
    EXPECT_EQ(CountLog("config read."), expected);
    EXPECT_EQ(daemon_.Log.LoggingEnabled.load(), GetParam().Jump);
}

// The pair 60000 and 60001 pins the limit to the millisecond. Negative differences are judged by
// their size, so a clock set back by 60001 ms is a jump too.
INSTANTIATE_TEST_SUITE_P(Deltas, ClockJumpTest,
    ::testing::Values(TJumpCase { 6000, false }, TJumpCase { 60000, false }, TJumpCase { 60001, true },
        TJumpCase { 3600000, true }, TJumpCase { -60001, true }, TJumpCase { -3600000, true }));

// A change of summer time moves the local clock by an hour but not the real one: no jump.
// Setting the clock back by hand is one, also in a zone with summer time.
struct TZoneJumpCase {
    const char* Zone;
    TDateTime ChangeUtc; // real moment of a change
    std::int64_t SetByHandMs; // 0: the clock runs on through the change
    int Jumps;
};

class ZoneJumpTest : public MainLoopTest, public ::testing::WithParamInterface<TZoneJumpCase> {
    // A member rather than a local of the test, so it is made before the body changes TZ and lasts
    // through TearDown.
    EnvRestore tz_ { "TZ" };
};

TEST_P(ZoneJumpTest, OnlyAMoveOfTheRealClockIsAJump)
{
    const TZoneJumpCase& c = GetParam();
    setenv("TZ", c.Zone, 1);
    // Changing the environment variable does not by itself replace zone data that the process has
    // already loaded, hence the explicit second reading.
    ReadZoneAgain();
    // The clock is set in real time, half an hour before the change. BeginSchedule must follow, so
    // that this move does not count as a jump.
    clock_.SetRealMs(DateTimeToMs(c.ChangeUtc) - 30 * 60000);
    BeginSchedule(daemon_, state_);
    RunPasses(600, 6000); // half an hour before the change to half an hour after it
    if (c.SetByHandMs != 0) {
        // In the October case the clock stands at 01:30 UTC, 02:30 local, and goes back to 23:30
        // UTC, which is 01:30 summer time. The local clock has moved by one hour, just as at a
        // change of summer time, but the real one by two, and that is what must be noticed.
        clock_.Advance(c.SetByHandMs);
        // Ten passes rather than one show that the jump is reported once: the first of them takes
        // the new time as its own moment.
        RunPasses(10, 6000);
    }
    EXPECT_EQ(CountLog("someone changed the time... I'm going to reread config, recalculate and resort the "
                       "events now."),
        c.Jumps);
    EXPECT_EQ(CountLog("config read."), c.Jumps);
}

// Both hemispheres and both directions are covered. Clocks in Berlin go forward on 31 March and
// back on 27 October at 01:00 UTC; those in Sydney go forward on 5 October and back on 6 April at
// 16:00 UTC.
INSTANTIATE_TEST_SUITE_P(Zones, ZoneJumpTest,
    ::testing::Values(TZoneJumpCase { "Europe/Berlin", EncodeDate(2024, 3, 31) + EncodeTime(1, 0, 0), 0, 0 },
        TZoneJumpCase { "Europe/Berlin", EncodeDate(2024, 10, 27) + EncodeTime(1, 0, 0), 0, 0 },
        TZoneJumpCase { "Australia/Sydney", EncodeDate(2024, 10, 5) + EncodeTime(16, 0, 0), 0, 0 },
        TZoneJumpCase { "Australia/Sydney", EncodeDate(2024, 4, 6) + EncodeTime(16, 0, 0), 0, 0 },
        TZoneJumpCase { "Europe/Berlin", EncodeDate(2024, 10, 27) + EncodeTime(1, 0, 0), -2 * 3600000, 1 },
        TZoneJumpCase { "Europe/Berlin", EncodeDate(2024, 7, 1) + EncodeTime(10, 0, 0), -2 * 3600000, 1 }));

TEST_F(MainLoopTest, ClockSetForwardAndBackDuringTheIdleWait)
{
    const auto mainThread = std::this_thread::get_id();
    int step = 0;
    // The steps count the main thread's sleeps, which place the moves inside idle waits instead of
    // between passes. A hundred sleeps lie between the moves, so the loop has settled again before
    // the next one.
    clock_.OnSleep([&](TTestClock& c) {
        if (std::this_thread::get_id() != mainThread)
            return;
        ++step;
        if (step == 100)
            c.MoveWall(2 * 3600000);
        if (step == 200)
            c.MoveWall(-2 * 3600000);
        if (step == 300)
            Con().PushKey('q');
    });
    Schedule(daemon_, state_);
    clock_.OnSleep({});
    // One reread for the move forward and one for the move back.
    EXPECT_EQ(CountLog("someone changed the time... I'm going to reread config, recalculate and resort the "
                       "events now."),
        2);
    EXPECT_EQ(CountLog("config read."), 2);
}

// A day has 86400000 ms, so the milliseconds become a fraction of a day. Callers use it to give
// the clock a moment inside a wait, for example 1700 ms from now.
TDateTime AtMs(TDateTime moment, int milliseconds)
{
    return moment + milliseconds / 86400000.0;
}

struct TWallSetCase {
    const char* Label;
    // False selects the plain backend, whose wait draws no marks and takes no keys, so the wake-up
    // is proved for both kinds of wait.
    bool Terminal;
    std::int64_t MoveMs;
};

class WallClockSetTest : public MainLoopTest, public ::testing::WithParamInterface<TWallSetCase> { };

// The wall clock set during the idle wait ends the wait at once, measured on the monotonic clock,
// and the next pass runs the jump rule.
TEST_P(WallClockSetTest, EndsTheIdleWaitAtOnceAndTheNextPassRereads)
{
    const TWallSetCase& c = GetParam();
    if (!c.Terminal)
        Con().UseBackend(MakePlainBackend([](const std::string&) { return true; }));
    BeginSchedule(daemon_, state_);
    RunPass(daemon_, state_);
    // The wall clock is about to be moved by two hours, so the length of the wait can be measured
    // on the monotonic clock alone.
    const std::int64_t start = clock_.MonotonicMs();
    clock_.At(AtMs(Now(), 1700), [this, &c] { clock_.MoveWall(c.MoveMs); });
    // What the wait returns is added to the previous pass's moment, so that its length is not
    // taken for a jump. The two hours must stay outside that value, otherwise the next pass would
    // find nothing to report.
    state_.PreviousPassMs += ShowActivity(daemon_, &state_.Watch);
    // The move itself ends the wait: 1700 ms is neither a tick of the activity mark, which come
    // every 1500 ms, nor the full six seconds.
    EXPECT_EQ(clock_.MonotonicMs() - start, 1700);
    RunPass(daemon_, state_);
    Con().UseMemoryBackend();
    EXPECT_EQ(CountLog("someone changed the time... I'm going to reread config, recalculate and resort the "
                       "events now."),
        1);
    EXPECT_EQ(CountLog("config read."), 1);
}

INSTANTIATE_TEST_SUITE_P(Moves, WallClockSetTest,
    ::testing::Values(TWallSetCase { "terminal, back", true, -2 * 3600000 },
        TWallSetCase { "terminal, forward", true, 2 * 3600000 }, TWallSetCase { "plain, back", false, -2 * 3600000 },
        TWallSetCase { "plain, forward", false, 2 * 3600000 }),
    [](const auto& param) {
        std::string name = param.param.Label;
        // Test names may hold letters, digits and underscores, so "terminal, back" becomes
        // "terminalback". The cast is needed because isalnum is undefined for negative char
        // values.
        std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
        return name;
    });

TEST_F(MainLoopTest, ACountdownLastsItsSecondsWhenTheWallClockIsSet)
{
    for (const std::int64_t move : { -2 * 3600000LL, 2 * 3600000LL }) {
        SCOPED_TRACE(move);
        const std::int64_t start = clock_.MonotonicMs();
        // Three seconds into the countdown the wall clock moves. A countdown that used it would
        // end at once when it goes forward and last two hours longer when it goes back.
        clock_.At(AtMs(Now(), 3000), [this, move] { clock_.MoveWall(move); });
        // A blank is the result when the seconds run out without a key.
        EXPECT_EQ(Countdown(daemon_.CheckBreak, 10), ' ');
        EXPECT_EQ(clock_.MonotonicMs() - start, 10000);
    }
}

// Without a terminal the idle wait lasts to the next minute's start; a whole hour of such passes
// is no jump of the clock, and each minute has its pass.
TEST_F(MainLoopTest, WithoutATerminalEachMinuteHasOnePassAndNoJump)
{
    Con().UseBackend(MakePlainBackend([](const std::string&) { return true; }));
    std::set<std::int64_t> minutes;
    int sleeps = 0;
    const auto mainThread = std::this_thread::get_id();
    clock_.OnSleep([&](TTestClock& c) {
        if (std::this_thread::get_id() != mainThread)
            return;
        ++sleeps;
        // The hook sees the clock after the sleep has moved it, so the first wait, begun at 10:00,
        // is entered as 10:01.
        minutes.insert(c.NowMs() / 60000);
    });
    // No key comes without a terminal: the end semaphore ends the loop.
    settings_.EndSem = PathOf("end.sem");
    // Written in the middle of a minute, so that the end comes from the watch on the semaphore and
    // not from a wait that was over anyway.
    clock_.At(Today(11, 0, 30), [this] { WriteFile("end.sem", "0\r\n"); });
    EXPECT_THROW(Schedule(daemon_, state_), TProgramExit);
    clock_.OnSleep({});
    Con().UseMemoryBackend();
    EXPECT_EQ(CountLog("someone changed the time... I'm going to reread config, recalculate and resort the "
                       "events now."),
        0);
    // The 60 waits from 10:00 end in minutes 10:01 to 11:00. The 61st, cut off at 11:00:30, falls
    // into minute 11:00 again, so the set does not grow while the count of sleeps does.
    EXPECT_EQ(minutes.size(), 60u); // 10:01 to 11:00
    EXPECT_EQ(sleeps, 61); // one wait a minute, and the one the end semaphore ended at 11:00:30
}

// dup returns the lowest number that is free, and closing it frees it again. Standard input must
// be open for this.
int LowestFreeDescriptor()
{
    const int fd = dup(0);
    close(fd);
    return fd;
}

// Without an inotify instance to be had: said once in the log and on the console, and the plain
// idle wait stays a pass of six seconds.
TEST_F(MainLoopTest, WithoutNotificationsItSaysSoOnceAndThePassesStay)
{
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    // The limit is one above the highest number allowed. Set to the lowest free number, it leaves
    // no usable one: all below are taken, so the next open of any kind fails.
    none.rlim_cur = static_cast<rlim_t>(LowestFreeDescriptor());
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    // The loop state asks for its inotify instance while it is being made, so it is made here
    // under the limit; state_ of the fixture got its own long before.
    auto state = std::make_unique<TLoopState>();
    // Lifted straight away, because the passes below must open the log and the configuration
    // again.
    setrlimit(RLIMIT_NOFILE, &saved);
    state->StartLogMail = CountMailStart;
    const std::string text = "no file notifications (inotify used up): files are looked for every 6 seconds.";
    std::string plain;
    Con().UseBackend(MakePlainBackend([&plain](const std::string& line) {
        plain += line;
        return true;
    }));
    BeginSchedule(daemon_, *state);
    for (int pass = 0; pass < 3; ++pass) {
        RunPass(daemon_, *state);
        const auto before = clock_.MonotonicMs();
        ShowActivity(daemon_, &state->Watch);
        // With notifications a wait without a terminal may last to the next minute's start.
        // Without them files have to be looked for, so the wait keeps to six seconds.
        EXPECT_EQ(clock_.MonotonicMs() - before, 6000);
    }
    // The plain backend writes into a local string by reference and must be replaced before that
    // string goes.
    Con().UseMemoryBackend();
    EXPECT_EQ(CountLog(text), 1);
    EXPECT_EQ(Occurrences(plain, text + "\n"), 1u) << plain;
}

// ---- Configuration change ----

class ConfigChangeTest : public MainLoopTest {
protected:
    // Sets the file's time stamp to a whole second plus the milliseconds.
    void SetStamp(int milliseconds)
    {
        // Cutting the stamp to whole seconds first makes the milliseconds exact, so a test decides
        // itself how two saves differ within a second.
        const auto path = PathOf("velkodar.cfg");
        const auto base = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(path));
        fs::last_write_time(path, base + std::chrono::milliseconds(milliseconds));
    }
};

TEST_F(ConfigChangeTest, TwoSavesOfEqualSizeWithinOneSecondAreSeen)
{
    WriteFile("velkodar.cfg", kIdleConfig + ";a\r\n");
    SetStamp(100);
    TakeConfigStamp();
    EXPECT_FALSE(ConfigChanged(daemon_));
    // ";a" and ";b" make files of equal length, so the stamps 100 ms and 400 ms are the sole
    // difference. A comparison in whole seconds would miss this save.
    WriteFile("velkodar.cfg", kIdleConfig + ";b\r\n");
    SetStamp(400);
    EXPECT_TRUE(ConfigChanged(daemon_));
    EXPECT_EQ(CountLog("detected config change."), 1);
    EXPECT_EQ(status_.CfgFileInfo.TimeStamp, StatFile(paths_.CfgPathName).MTimeNs);
    // ConfigChanged stores the new stamp when it reports a change; asking again therefore finds
    // nothing, and one save leads to one reread.
    EXPECT_FALSE(ConfigChanged(daemon_));
}

TEST_F(ConfigChangeTest, ASizeChangeAloneIsSeen)
{
    WriteFile("velkodar.cfg", kIdleConfig);
    SetStamp(100);
    TakeConfigStamp();
    WriteFile("velkodar.cfg", kIdleConfig + ";longer\r\n");
    // The same milliseconds as before, so that the size carries the difference.
    SetStamp(100);
    daemon_.Log.LoggingEnabled = false;
    EXPECT_TRUE(ConfigChanged(daemon_));
    EXPECT_EQ(CountLog("detected config change."), 1);
    // ";longer" has 7 characters and the line end 2, which makes the 9.
    EXPECT_EQ(status_.CfgFileInfo.Size, static_cast<std::int64_t>(kIdleConfig.size() + 9));
}

TEST_F(ConfigChangeTest, AMissingFileIsNoChangeUntilItReturns)
{
    const TCfgFileInfo before = status_.CfgFileInfo;
    fs::remove(PathOf("velkodar.cfg"));
    EXPECT_FALSE(ConfigChanged(daemon_));
    // The old stamp must stay while the file is gone. It is what the returned file is compared
    // with, so the new content is noticed.
    EXPECT_EQ(status_.CfgFileInfo.TimeStamp, before.TimeStamp);
    settings_.CheckConfig = true;
    EXPECT_NO_THROW(RunPass(daemon_, state_));
    WriteFile("velkodar.cfg", kIdleConfig + ";back\r\n");
    EXPECT_TRUE(ConfigChanged(daemon_));
}

TEST_F(ConfigChangeTest, PassRereadsAChangedFileOnlyWithCheckConfig)
{
    for (bool check : { false, true }) {
        SCOPED_TRACE(check);
        // Without the old log, the count below belongs to this round alone.
        fs::remove(PathOf("velkodar.log"));
        WriteFile("velkodar.cfg", kIdleConfig + (check ? ";on\r\n" : ";off\r\n"));
        SetStamp(check ? 300 : 600);
        settings_.CheckConfig = check;
        RunPass(daemon_, state_);
        EXPECT_EQ(CountLog("config read."), check ? 1 : 0);
        // In the round without CheckConfig nobody took note of the change. The stamp is taken by
        // hand, so that the next round sees its own save and not this one.
        TakeConfigStamp();
    }
}

// A reread that cannot read the file keeps the configuration in use, whatever the moment the
// file went: before the change test, at the store's own probe, or between its test and its open;
// or its read fails after the open.
TEST_F(ConfigChangeTest, AConfigurationThatCannotBeReadAtARereadIsKept)
{
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Spoil; // run on the configuration path
        // True puts Spoil into the store's hook, which runs it after the file was found and before
        // it is opened; false runs it before the pass begins.
        bool BetweenTestAndOpen;
    };
    // The last case leads to /proc/self/mem, which can be opened but fails when read from the
    // start, since address 0 is not mapped. That gives a read error after a successful open.
    const std::vector<Case> cases = {
        { "a directory in its place", [](const std::string& p) { fs::remove(p), fs::create_directory(p); }, false },
        { "missing at the store's probe", [](const std::string& p) { fs::remove(p); }, false },
        { "deleted between the store's test and its open", [](const std::string& p) { fs::remove(p); }, true },
        { "a link to a file whose read fails after the open",
            [](const std::string& p) { fs::remove(p), fs::create_symlink("/proc/self/mem", p); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The previous case may have left a directory or a link under this name. remove_all clears
        // either, and nothing is then written through the link.
        fs::remove_all(PathOf("velkodar.cfg"));
        ReadConfig("[program]\r\nsigntime=5\r\nCfgReadSem=" + PathOf("reread.sem") + "\r\n" + kIdleConfig);
        // The new file lacks CfgReadSem. If anything of it were taken over, that setting would
        // change, which the check further down would show.
        WriteFile("velkodar.cfg", "[program]\r\nsigntime=5\r\n" + kIdleConfig + ";changed\r\n");
        // A missing file is no change, so CheckConfig alone would not lead to a reread in all the
        // cases; the semaphore forces one.
        WriteFile("reread.sem", "");
        if (c.BetweenTestAndOpen)
            TAsciiIniFile::SetBeforeOpenHook(c.Spoil);
        else
            c.Spoil(paths_.CfgPathName);
        settings_.CheckConfig = true;
        EXPECT_NO_THROW(RunPass(daemon_, state_));
        // The hook belongs to the class and not to an object, so it would also spoil the next
        // reading of the configuration.
        TAsciiIniFile::SetBeforeOpenHook({});
        // The semaphore goes even though the reading failed; if it stayed, the following passes
        // would try again and repeat the message.
        EXPECT_FALSE(fs::exists(PathOf("reread.sem")));
        EXPECT_EQ(daemon_.EventTable.Count(), 1);
        EXPECT_EQ(daemon_.EventTable.At(1).Name, "idle");
        EXPECT_EQ(settings_.SignTime, 5);
        EXPECT_EQ(settings_.CfgReadSem, PathOf("reread.sem"));
        EXPECT_EQ(CountLog("cannot open config file " + paths_.CfgPathName + ", keeping the configuration in use."), 1);
        EXPECT_EQ(CountLog("config read."), 0);
        fs::remove(PathOf("velkodar.log"));
    }
}

// ---- Reread semaphore ----

TEST_F(MainLoopTest, RereadSemaphoreIsDeletedAndTheConfigurationRead)
{
    settings_.CfgReadSem = PathOf("reread.sem");
    WriteFile("reread.sem", "");
    // Leaves the semaphore as the one cause for a reread.
    settings_.CheckConfig = false;
    RunPass(daemon_, state_);
    EXPECT_FALSE(fs::exists(PathOf("reread.sem")));
    EXPECT_EQ(CountLog("config read."), 1);
    // The second pass must find neither semaphore nor change, so the count stays at 1.
    RunPass(daemon_, state_);
    EXPECT_EQ(CountLog("config read."), 1);
}

TEST_F(MainLoopTest, RereadSemaphoreIsDeletedWhenAChangeCausedTheReread)
{
    ReadConfig("[program]\r\nCfgReadSem=" + PathOf("reread.sem") + "\r\n" + kIdleConfig);
    WriteFile("velkodar.cfg", "[program]\r\nCfgReadSem=" + PathOf("reread.sem") + "\r\n" + kIdleConfig + ";x\r\n");
    // A changed file and a semaphore are there in the same pass. One reread answers both, and the
    // semaphore must not remain to cause another one in the next pass.
    WriteFile("reread.sem", "");
    RunPass(daemon_, state_);
    EXPECT_FALSE(fs::exists(PathOf("reread.sem")));
    EXPECT_EQ(CountLog("config read."), 1);
}

TEST_F(MainLoopTest, ARereadThatLeavesNoEventSaysSoOnceAndTheNextGoodSaveIsTakenUp)
{
    // Put in front of the bad texts as well, so that the semaphore setting survives those rereads
    // and the later good save can still be announced.
    const std::string sem = "[program]\r\nCfgReadSem=" + PathOf("reread.sem") + "\r\n";
    ReadConfig(sem + kIdleConfig);
    settings_.CheckConfig = false;
    bool shown = false;
    // The message is on the screen for a while during the pass and may be gone after it, so it is
    // looked for at each sleep and remembered.
    clock_.OnSleep([&](TTestClock&) { shown = shown || ScreenShows("You have no event specified."); });
    for (const std::string empty : { "[Events]\r\nNoOfEvents=-1\r\n", "\x01\x02garbage\r\n" }) {
        SCOPED_TRACE(empty);
        WriteFile("velkodar.cfg", sem + empty);
        WriteFile("reread.sem", "");
        shown = false;
        RunPass(daemon_, state_);
        EXPECT_EQ(daemon_.EventTable.Count(), 0);
        EXPECT_EQ(CountLog("no event specified... "), 1);
        EXPECT_TRUE(shown);
        shown = false;
        // Two further rereads of the same empty configuration must neither log nor show the
        // message again.
        for (int again = 0; again < 2; ++again) {
            WriteFile("reread.sem", "");
            EXPECT_NO_THROW(RunPass(daemon_, state_));
        }
        EXPECT_EQ(CountLog("no event specified... "), 1) << "said once";
        EXPECT_FALSE(shown);
        // A reread that finds an event again ends the empty state. The second round of the outer
        // loop then expects the message anew, so having said it once does not silence it for good.
        WriteFile("velkodar.cfg", sem + kIdleConfig);
        WriteFile("reread.sem", "");
        RunPass(daemon_, state_);
        // ASSERT instead of EXPECT, because the next line reads slot 1 and must not do so in an
        // empty table.
        ASSERT_EQ(daemon_.EventTable.Count(), 1);
        EXPECT_EQ(daemon_.EventTable.At(1).Name, "idle");
        fs::remove(PathOf("velkodar.log"));
    }
}

// ---- End semaphore ----

struct TEndCase {
    const char* Title;
    std::string Content; // nullptr-like: "<dir>" makes a directory
    int Code;
};

class EndSemaphoreTest : public MainLoopTest, public ::testing::WithParamInterface<TEndCase> { };

TEST_P(EndSemaphoreTest, EndsWithTheCodeOfTheFirstLine)
{
    settings_.EndSem = PathOf("end.sem");
    // A directory matches the name but has no first line to read, which must still end the
    // program, with code 0.
    if (GetParam().Content == "<dir>")
        fs::create_directory(settings_.EndSem);
    else
        WriteFile("end.sem", GetParam().Content);
    EXPECT_EQ(EndCodeOfPass(), GetParam().Code);
    EXPECT_EQ(
        CountLog("request to end program with errorlevel " + std::to_string(GetParam().Code) + " by EndSemaphore."), 1);
    // Deletion is required of files; for the directory nothing is said about it.
    if (GetParam().Content != "<dir>") {
        EXPECT_FALSE(fs::exists(settings_.EndSem));
    }
}

// Blanks and tabs around the number are dropped, and what remains must be a number as a whole: "
// 3  " gives 3, while "3x" and an empty file give 0. A carriage return alone does not end a line,
// so "5\r7" is one text and not the number 5.
INSTANTIATE_TEST_SUITE_P(Contents, EndSemaphoreTest,
    ::testing::Values(TEndCase { "NumberWithBlanks", "  3  \r\n", 3 },
        TEndCase { "NumberAndMoreLines", "7\r\n9\r\n", 7 }, TEndCase { "Letters", "abc\r\n", 0 },
        TEndCase { "DigitsThenLetters", "3x\r\n", 0 }, TEndCase { "EmptyFile", "", 0 },
        TEndCase { "TabsAroundTheNumber", "\t12\t", 12 }, TEndCase { "Unreadable", "<dir>", 0 },
        TEndCase { "CarriageReturnInsideTheLine", "5\r7\n", 0 }),
    [](const auto& param) { return std::string(param.param.Title); });

TEST_F(MainLoopTest, WildcardEndSemaphoreThatMatchesEndsWithZero)
{
    // The matching file holds 5, yet the code is 0: with a pattern the content is not used.
    settings_.EndSem = PathOf("*.end");
    WriteFile("now.end", "5\r\n");
    EXPECT_EQ(EndCodeOfPass(), 0);
}

TEST_F(MainLoopTest, SemaphoreNamesThatCannotBeSearchedNeverStopThePass)
{
    // In turn: no name, a bracket that is never closed, a directory that does not exist, a pattern
    // without a match, and a path that goes through the log as if it were a directory.
    const std::vector<std::string> names = { "", "[", PathOf("missing/dir/x.sem"), PathOf("*.none"),
        PathOf("velkodar.log/x") };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        settings_.EndSem = name;
        settings_.CfgReadSem = name;
        // The event's own two paths are searched in the same pass and must cope with the same
        // names.
        daemon_.EventTable.At(1).SemPath = name;
        daemon_.EventTable.At(1).DenyPath = name;
        EXPECT_NO_THROW(RunPass(daemon_, state_));
    }
}

TEST_F(MainLoopTest, WildcardRereadSemaphoreRereadsWithoutStoppingThePass)
{
    settings_.CfgReadSem = PathOf("*.sem");
    WriteFile("x.sem", "");
    EXPECT_NO_THROW(RunPass(daemon_, state_));
    // A lower bound: the test asks that the pattern causes a reread and leaves open how often.
    EXPECT_GE(CountLog("config read."), 1);
}

// ---- Activity display and keys ----

TEST_F(MainLoopTest, ActivityShowsDateTimeAndTheTurningMark)
{
    const TDateTime before = Now();
    ShowActivity(daemon_);
    // LineText counts columns from 0 and GotoXY from 1, so column 45 here is column 46 in the
    // tests that write.
    const std::string line = Con().LineText(4);
    EXPECT_EQ(line.substr(6, 11), "We 03/20/24");
    EXPECT_EQ(line.substr(45, 8), "10:00 am");
    // After a full wait the fourth mark, the backslash, is left standing.
    EXPECT_EQ(line.substr(70, 2), "\\]");
    EXPECT_EQ(DateTimeToMs(Now()) - DateTimeToMs(before), 6000);
}

TEST_F(MainLoopTest, ActivityTimeShowsHoursAndMinutesWhateverTheHourDigitsAndFormat)
{
    struct Case {
        bool Clock24;
        bool LeadingZero;
        char Separator;
        TDateTime Moment;
        std::string Shown;
    };
    // The cases cover noon, which is 12 pm and not 0, hours with and without the leading zero, the
    // 24-hour clock without am or pm, and a separator other than the colon.
    const std::vector<Case> cases = {
        { false, false, ':', Today(16, 29, 30), "4:29 pm" },
        { false, false, ':', Today(12, 5, 0), "12:05 pm" },
        { false, true, ':', Today(4, 29, 30), "04:29 am" },
        { true, false, ':', Today(9, 5, 30), "9:05" },
        { true, false, '.', Today(21, 5, 30), "21.05" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        TCountrySettings cs;
        cs.Clock24 = c.Clock24;
        cs.LeadingZero = c.LeadingZero;
        cs.TimeSeparator = c.Separator;
        SetCountry(cs);
        // A longer text shown before is cleared up to the activity label.
        Con().GotoXY(60, 1);
        Con().Write("Activity: [|]");
        Con().GotoXY(46, 1);
        Con().Write("88:88:88 xx");
        clock_.Set(c.Moment);
        ShowActivity(daemon_);
        // The time has 14 columns, 45 to 58, before the label at 59. "9:05" must be followed by
        // ten blanks, or the rest of the longer text would stay visible.
        EXPECT_EQ(Con().LineText(4).substr(45, 14), c.Shown + std::string(14 - c.Shown.size(), ' '));
        EXPECT_EQ(Con().LineText(4).substr(59, 10), "Activity: ");
    }
}

TEST_F(MainLoopTest, AKeyEndsTheWaitAtOnceAndStaysWhenNoCommand)
{
    const TDateTime before = Now();
    // Already in the queue before the wait begins, so not a single millisecond may pass and the
    // first mark is still shown.
    Con().PushKey('x');
    ShowActivity(daemon_);
    EXPECT_EQ(status_.LastKey, 'x');
    EXPECT_EQ(DateTimeToMs(Now()) - DateTimeToMs(before), 0);
    EXPECT_EQ(Con().LineText(4).substr(70, 2), "|]");
}

TEST_F(MainLoopTest, UpperCaseQDoesNotEndTheLoop)
{
    const auto mainThread = std::this_thread::get_id();
    int step = 0;
    clock_.OnSleep([&](TTestClock&) {
        if (std::this_thread::get_id() != mainThread)
            return;
        ++step;
        if (step == 10)
            Con().PushKey('Q');
        if (step == 200)
            Con().PushKey('q');
    });
    Schedule(daemon_, state_);
    clock_.OnSleep({});
    // Had the capital Q ended the loop at step 10, the count would never have reached 200.
    EXPECT_GE(step, 200);
    EXPECT_EQ(status_.LastKey, 'q');
}

TEST_F(MainLoopTest, QLeftByStartUpEndsBeforeTheFirstPass)
{
    status_.LastKey = 'q';
    const TDateTime before = Now();
    Schedule(daemon_, state_);
    // An unmoved clock shows that no idle wait took place: the key left from start-up is looked at
    // before the loop's first wait.
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(status_.LastEventName, "none");
    EXPECT_EQ(status_.LastEventTime, "<no time>");
}

// ---- Idle wait ----

struct TWaitEndCase {
    int StartMs; // into the minute 10:00
    int WaitMs;
};

class IdleWaitEndTest : public MainLoopTest, public ::testing::WithParamInterface<TWaitEndCase> { };

TEST_P(IdleWaitEndTest, EndsAfterSixSecondsOrAtTheNextMinutesStart)
{
    clock_.Set(AtMs(Today(10, 0), GetParam().StartMs));
    const auto before = clock_.NowMs();
    ShowActivity(daemon_);
    EXPECT_EQ(clock_.NowMs() - before, GetParam().WaitMs);
}

// The wait is the smaller of 6000 ms and what is left of the minute: at 54000 both give 6000, at
// 57500 there remain 2500, at 59999 just 1.
INSTANTIATE_TEST_SUITE_P(Moments, IdleWaitEndTest,
    ::testing::Values(TWaitEndCase { 0, 6000 }, TWaitEndCase { 30000, 6000 }, TWaitEndCase { 54000, 6000 },
        TWaitEndCase { 57500, 2500 }, TWaitEndCase { 59999, 1 }));

TEST_F(MainLoopTest, ActivityMarksComeAtTheirTicks)
{
    std::vector<std::pair<std::int64_t, std::string>> shown;
    const auto start = clock_.NowMs();
    // The hook runs when a sleep ends and before the next mark is drawn, so it records the mark
    // that stood during that sleep: "|" from 0 to 1500 ms, "/" from there to 3000.
    clock_.OnSleep([&](TTestClock& c) { shown.emplace_back(c.NowMs() - start, Con().LineText(4).substr(70, 1)); });
    ShowActivity(daemon_);
    clock_.OnSleep({});
    const std::vector<std::pair<std::int64_t, std::string>> expected { { 1500, "|" }, { 3000, "/" }, { 4500, "-" },
        { 6000, "\\" } };
    EXPECT_EQ(shown, expected); // each mark is drawn once its moment is reached, and no wake-up in between
    EXPECT_EQ(Con().LineText(4).substr(70, 2), "\\]");
}

TEST_F(MainLoopTest, MarksAfterTheMinutesStartAreLeftOut)
{
    clock_.Set(AtMs(Today(10, 0), 57000));
    int wakes = 0;
    clock_.OnSleep([&](TTestClock&) { ++wakes; });
    ShowActivity(daemon_);
    clock_.OnSleep({});
    // From 57 s the first wake-up comes at 58.5 s and draws "/". The next one would be at 60 s,
    // where the minute's start ends the wait, so "-" is never drawn.
    EXPECT_EQ(wakes, 2); // tick 15, then the minute's start
    EXPECT_EQ(Con().LineText(4).substr(70, 1), "/");
}

TEST_F(MainLoopTest, WithoutATerminalTheWaitHasNoMarksAndNoKeys)
{
    std::string plain;
    Con().UseBackend(MakePlainBackend([&](const std::string& text) {
        plain += text;
        return true;
    }));
    Con().PushKey('x');
    int wakes = 0;
    clock_.OnSleep([&](TTestClock&) { ++wakes; });
    const auto before = clock_.NowMs();
    ShowActivity(daemon_);
    clock_.OnSleep({});
    Con().UseMemoryBackend();
    EXPECT_EQ(clock_.NowMs() - before, 6000);
    // Without marks there is nothing to wake for, so the six seconds are one single sleep.
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(status_.LastKey, ' ');
}

TEST_F(MainLoopTest, AKeyTypedDuringTheWaitEndsItAtOnce)
{
    const auto before = clock_.NowMs();
    // 2345 ms lies between two ticks, so the wait is seen to end at the key and not at the next
    // mark.
    clock_.At(AtMs(Now(), 2345), [] { Con().PushKey('x'); });
    ShowActivity(daemon_);
    EXPECT_EQ(status_.LastKey, 'x');
    EXPECT_EQ(clock_.NowMs() - before, 2345);
}

TEST_F(MainLoopTest, AWatchedFileBringsTheNextPassForward)
{
    ReadConfig("[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\nRunSemOnly=True\r\nSemPath=" + PathOf("go.sem") +
        "\r\n");
    // Set after ReadConfig, which would have replaced them with the values of the file.
    settings_.CheckConfig = true;
    settings_.CfgReadSem = PathOf("reread.now");
    settings_.EndSem = PathOf("end.now");
    // One watch serves all the waits, as in the loop, so names watched earlier must go on working
    // for later ones.
    TFileWatch watch;
    for (const std::string name : { "go.sem", "reread.now", "end.now", "velkodar.cfg" }) {
        SCOPED_TRACE(name);
        // Needed for the configuration alone, whose content is put back afterwards; the other
        // files are simply deleted.
        const std::string before = ReadFile(name);
        const auto start = clock_.NowMs();
        clock_.At(AtMs(Now(), 1700), [this, name] { WriteFile(name, "x"); });
        ShowActivity(daemon_, &watch);
        EXPECT_EQ(clock_.NowMs() - start, 1700);
        if (name == "velkodar.cfg")
            WriteFile(name, before);
        else
            fs::remove(PathOf(name));
        watch.TakeChange(); // the name going counts too
    }
    settings_.CheckConfig = false;
    const auto start = clock_.NowMs();
    clock_.At(AtMs(Now(), 1700), [this] { WriteFile("velkodar.cfg", ReadFile("velkodar.cfg")); });
    ShowActivity(daemon_, &watch);
    EXPECT_EQ(clock_.NowMs() - start, 6000); // the configuration is watched only with CheckConfig
}

TEST_F(MainLoopTest, AWatchedPatternInAWildcardDirectoryEndsTheWait)
{
    fs::create_directory(PathOf("d1"));
    ReadConfig("[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\nRunSemOnly=True\r\nSemPath=" +
        PathOf("d*/a?.sem") + "\r\n");
    TFileWatch watch;
    const auto before = clock_.NowMs();
    // This file appears in the watched directory but does not fit a?.sem, so the wait must go on
    // for another 400 ms until a7.sem comes.
    clock_.At(AtMs(Now(), 800), [this] { WriteFile("d1/other.txt", "x"); });
    clock_.At(AtMs(Now(), 1200), [this] { WriteFile("d1/a7.sem", ""); });
    ShowActivity(daemon_, &watch);
    EXPECT_EQ(clock_.NowMs() - before, 1200); // the file of another name did not end it
}

// A semaphore directory that goes and comes again, or a new one that a wildcard directory part
// matches: the directory's change ends the wait, and the next wait sees the semaphore made in it.
struct TSemDirCase {
    const char* Label;
    // A path or a pattern below the test's directory; Semaphore names the file that fits it once
    // Change has been made.
    const char* SemPath;
    std::function<void()> Change;
    const char* Semaphore;
};

TEST_F(MainLoopTest, ASemaphoreDirectoryThatGoesOrComesIsWatchedAgain)
{
    const std::vector<TSemDirCase> cases = {
        { "renamed away and made again", "semdir/go.sem",
            [this] {
                fs::rename(PathOf("semdir"), PathOf("semdir.old"));
                fs::create_directory(PathOf("semdir"));
            },
            "semdir/go.sem" },
        { "a new match of a wildcard directory", "d*/go.sem", [this] { fs::create_directory(PathOf("d2")); },
            "d2/go.sem" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        fs::create_directory(PathOf("semdir"));
        fs::create_directory(PathOf("d1"));
        ReadConfig("[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\nRunSemOnly=True\r\nSemPath=" +
            PathOf(c.SemPath) + "\r\n");
        TFileWatch watch;
        auto start = clock_.NowMs();
        clock_.At(AtMs(Now(), 500), c.Change);
        // Ending here gives the loop the chance to look at the directories again. A watch on the
        // renamed directory would follow the old one and miss what is made in the new.
        ShowActivity(daemon_, &watch);
        EXPECT_EQ(clock_.NowMs() - start, 500);
        start = clock_.NowMs();
        clock_.At(AtMs(Now(), 1200), [this, &c] { WriteFile(c.Semaphore, ""); });
        ShowActivity(daemon_, &watch);
        EXPECT_EQ(clock_.NowMs() - start, 1200);
        // The list covers both cases; remove_all does not mind a name that is not there.
        for (const char* made : { "semdir", "semdir.old", "d1", "d2" })
            fs::remove_all(PathOf(made));
        clock_.Advance(60000);
    }
}

TEST_F(MainLoopTest, WithoutNotificationsThePassesStillComeEverySixSeconds)
{
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::int64_t> passes;
    const auto start = clock_.NowMs();
    // Each idle wait wakes first at its tick 15, 1.5 s after its pass.
    clock_.OnSleep([&](TTestClock& c) {
        // The first wake-up of a wait lies 1500 ms after its pass, so times of 1500, 7500, 13500
        // and so on mark one pass each, and dividing by 6000 gives its number.
        if (std::this_thread::get_id() == mainThread && (c.NowMs() - start) % 6000 == 1500)
            passes.push_back((c.NowMs() - start) / 6000);
        if (c.NowMs() - start >= 30000)
            Con().PushKey('q');
    });
    WriteFile("late.sem", ""); // no watch can see a file made before the wait
    Schedule(daemon_, state_);
    clock_.OnSleep({});
    // The q is pushed at 30000 ms, when the fifth wait ends, so a sixth never reaches its first
    // tick.
    EXPECT_EQ(passes, (std::vector<std::int64_t> { 0, 1, 2, 3, 4 }));
}

TEST_F(MainLoopTest, ADueEventStartsAtTheMinutesStart)
{
    // The event kills rather than starts a program and has no session ID, so its sole trace is a
    // log line with the time at which it was due.
    ReadConfig("[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=tick\r\nType=k\r\nProgram=tick\r\n"
               "RunDaily=True\r\nTime=10:01 am\r\n");
    clock_.Set(AtMs(Today(10, 0), 57500));
    // The clock was set by hand, 57.5 s on; taking this as the previous pass keeps the move from
    // being measured as time between passes.
    state_.PreviousPassMs = RealNowMs();
    clock_.At(AtMs(Today(10, 1), 10), [] { Con().PushKey('q'); });
    Schedule(daemon_, state_);
    const auto lines = RawLogLines("VKD cannot kill event: no session ID.");
    ASSERT_EQ(lines.size(), 1u);
    // The wait begun at 10:00:57.5 is cut to 2.5 s. With the full six seconds the event would have
    // come at 10:01:03.
    EXPECT_EQ(lines[0].substr(9, 8), "10:01:00");
}

// ---- Events of a pass ----

TEST_F(MainLoopTest, ADueEventIsStartedAndNoted)
{
    WriteFile("go.sem", "");
    // The program does not exist, so the start runs through to its error message without any
    // process being created.
    ReadConfig("[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=runner\r\nRunSemOnly=True\r\nSemPath=" +
        PathOf("go.sem") + "\r\nProgram=" + PathOf("no-such-program") + "\r\n");
    BeginSchedule(daemon_, state_);
    RunPass(daemon_, state_);
    // The error line is written by the start thread, so the log can be checked only after it has
    // ended.
    daemon_.Threads.WaitAll(TThreadKind::Start);
    EXPECT_EQ(status_.LastEventName, "runner");
    EXPECT_EQ(status_.LastEventTime, "10:00");
    EXPECT_EQ(status_.LastDelay, 0);
    EXPECT_EQ(CountLog("Event runner error: Error: file " + PathOf("no-such-program") + " not found."), 1);
    // The semaphore was used up by the first start, so this pass must not start the event again;
    // the single StartEvent line below proves it.
    RunPass(daemon_, state_);
    daemon_.Threads.WaitAll(TThreadKind::Start);
    EXPECT_EQ(CountLog("StartEvent: runner, day: Wednesday"), 1);
}

} // namespace
