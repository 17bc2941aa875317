// The main loop and the clock: jumps, the wall clock set during the idle wait, passes without
// a terminal or without file notifications.
#include "MainLoopFixture.h"

#include "LocalTime.h"
#include "NoFreeDescriptor.h"
#include "TextFiles.h"
#include "UPrompts.h"

#include <filesystem>
#include <memory>
#include <set>

namespace {

struct TJumpCase {
    std::int64_t DeltaMs;
    bool Jump;
};

class ClockJumpTest : public MainLoopTest, public ::testing::WithParamInterface<TJumpCase> { };

TEST_P(ClockJumpTest, RereadsAfterAJumpOfMoreThanAMinute)
{
    BeginSchedule(daemon_, state_);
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
    EnvRestore tz_ { "TZ" };
};

TEST_P(ZoneJumpTest, OnlyAMoveOfTheRealClockIsAJump)
{
    const TZoneJumpCase& c = GetParam();
    setenv("TZ", c.Zone, 1);
    ReadZoneAgain();
    clock_.SetRealMs(DateTimeToMs(c.ChangeUtc) - 30 * 60000);
    BeginSchedule(daemon_, state_);
    RunPasses(600, 6000); // half an hour before the change to half an hour after it
    if (c.SetByHandMs != 0) {
        clock_.Advance(c.SetByHandMs);
        RunPasses(10, 6000);
    }
    EXPECT_EQ(CountLog("someone changed the time... I'm going to reread config, recalculate and resort the "
                       "events now."),
        c.Jumps);
    EXPECT_EQ(CountLog("config read."), c.Jumps);
}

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
    EXPECT_EQ(CountLog("someone changed the time... I'm going to reread config, recalculate and resort the "
                       "events now."),
        2);
    EXPECT_EQ(CountLog("config read."), 2);
}

struct TWallSetCase {
    const char* Label;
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
    const std::int64_t start = clock_.MonotonicMs();
    clock_.At(AtMs(Now(), 1700), [this, &c] { clock_.MoveWall(c.MoveMs); });
    state_.PreviousPassMs += ShowActivity(daemon_, &state_.Watch);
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
        std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
        return name;
    });

TEST_F(MainLoopTest, ACountdownLastsItsSecondsWhenTheWallClockIsSet)
{
    for (const std::int64_t move : { -2 * 3600000LL, 2 * 3600000LL }) {
        SCOPED_TRACE(move);
        const std::int64_t start = clock_.MonotonicMs();
        clock_.At(AtMs(Now(), 3000), [this, move] { clock_.MoveWall(move); });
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
        minutes.insert(c.NowMs() / 60000);
    });
    // No key comes without a terminal: the end semaphore ends the loop.
    settings_.EndSem = PathOf("end.sem");
    clock_.At(Today(11, 0, 30), [this] { WriteFile("end.sem", "0\r\n"); });
    EXPECT_THROW(Schedule(daemon_, state_), TProgramExit);
    clock_.OnSleep({});
    Con().UseMemoryBackend();
    EXPECT_EQ(CountLog("someone changed the time... I'm going to reread config, recalculate and resort the "
                       "events now."),
        0);
    EXPECT_EQ(minutes.size(), 60u); // 10:01 to 11:00
    EXPECT_EQ(sleeps, 61); // one wait a minute, and the one the end semaphore ended at 11:00:30
}

// An end semaphore that comes after the pass looked for it, before the idle wait: the watch made
// before the look ends the wait at once; one made after it (the names changed, as at a reread)
// keeps the wait to a pass, so that the next pass looks again.
struct TLateFileCase {
    const char* Name;
    bool NamesChangeAfterThePass;
    std::int64_t WaitMs;
};

class LateFileTest : public MainLoopTest, public ::testing::WithParamInterface<TLateFileCase> { };

TEST_P(LateFileTest, WithoutATerminalTheIdleWaitMissesNoFile)
{
    Con().UseBackend(MakePlainBackend([](const std::string&) { return true; }));
    settings_.EndSem = PathOf("end.sem");
    clock_.Set(Today(10, 0, 1));
    BeginSchedule(daemon_, state_);
    RunPass(daemon_, state_);
    if (GetParam().NamesChangeAfterThePass)
        settings_.EndSem = PathOf("other.sem");
    WriteFile(std::filesystem::path(settings_.EndSem).filename().string(), "0\r\n");
    const auto before = clock_.MonotonicMs();
    ShowActivity(daemon_, &state_.Watch);
    Con().UseMemoryBackend();
    EXPECT_EQ(clock_.MonotonicMs() - before, GetParam().WaitMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateFileTest,
    ::testing::Values(
        TLateFileCase { "WatchedBeforeTheLook", false, 0 }, TLateFileCase { "WatchedAfterTheLook", true, 6000 }),
    [](const auto& c) { return std::string(c.param.Name); });

// Without an inotify instance to be had: said once in the log and on the console, and the plain
// idle wait stays a pass of six seconds.
TEST_F(MainLoopTest, WithoutNotificationsItSaysSoOnceAndThePassesStay)
{
    auto state = [] {
        const TNoFreeDescriptor none;
        return std::make_unique<TLoopState>();
    }();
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
        EXPECT_EQ(clock_.MonotonicMs() - before, 6000);
    }
    Con().UseMemoryBackend();
    EXPECT_EQ(CountLog(text), 1);
    EXPECT_EQ(Occurrences(plain, text + "\n"), 1u) << plain;
}

} // namespace
