// The clocks' waits: the system clock blocks until a source is ready or the time is up; the test
// clock moves on to the actions due and looks at the sources after each move.
#include "Clock.h"
#include "Errors.h"
#include "ScaledClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// A pipe whose read end stands for an event source. Both ends are non-blocking, so reading it when
// empty gives -1 at once instead of hanging, and the write end stays open, so the read end isn't
// readable by a hang-up.
class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe2(fds_, O_NONBLOCK), 0); }
    ~Pipe()
    {
        close(fds_[0]);
        close(fds_[1]);
    }
    int ReadEnd() const { return fds_[0]; }
    void Signal() const { EXPECT_EQ(write(fds_[1], "x", 1), 1); }

private:
    int fds_[2] {};
};

std::int64_t ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

TEST(SystemClockWait, EndsWhenADescriptorIsReadableOrTheTimeIsUp)
{
    TSystemClock clock;
    Pipe pipe;
    auto start = std::chrono::steady_clock::now();
    // Wait returns the index of the source that ended it, or -1 when the time ran out. A null test
    // means that a readable descriptor is enough.
    EXPECT_EQ(clock.Wait(50, { { pipe.ReadEnd(), nullptr } }), -1);
    EXPECT_GE(ElapsedMs(start), 50);

    std::thread writer([&pipe] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pipe.Signal();
    });
    start = std::chrono::steady_clock::now();
    // The first source has no descriptor and is never ready, so the answer must be index 1. The
    // limit of 10000 ms lies well above the 5000 allowed below, which shows that the pipe ended
    // the wait and not the time.
    EXPECT_EQ(clock.Wait(10000, { { -1, [] { return false; } }, { pipe.ReadEnd(), nullptr } }), 1);
    EXPECT_LT(ElapsedMs(start), 5000);
    writer.join();
}

TEST(SystemClockWait, AReadyTestDecidesForItsDescriptor)
{
    TSystemClock clock;
    Pipe pipe;
    pipe.Signal();
    int asked = 0;
    // Readable, but what it brought is not what the wait is for: the wait goes on, blocked.
    const auto drainNotReady = [&asked, &pipe] {
        ++asked;
        char byte = 0;
        // The read takes the byte out, and "&& false" makes the answer false whatever it returned.
        // Left in the pipe, the byte would keep the descriptor readable.
        return read(pipe.ReadEnd(), &byte, 1) < 0 && false;
    };
    EXPECT_EQ(clock.Wait(40, { { pipe.ReadEnd(), drainNotReady } }), -1);
    // A wait that spun instead of blocking would ask far more often in 40 ms.
    EXPECT_LE(asked, 3);
    EXPECT_EQ(clock.Wait(30, { { -1, [] { return true; } } }), 0);
}

TEST(TestClockWait, MovesToTheActionsDueAndEndsAtAReadySource)
{
    TTestClock clock(0.0);
    bool ready = false;
    std::vector<std::int64_t> moves;
    clock.OnSleep([&moves](TTestClock& c) { moves.push_back(c.NowMs()); });
    clock.At(MsToDateTime(700), [] {});
    clock.At(MsToDateTime(1200), [&ready] { ready = true; });
    // The action at 700 leaves the source unready, so the clock goes on to 1200, where the source
    // ends the wait. The clock stays there and doesn't run on to 5000.
    EXPECT_EQ(clock.Wait(5000, { { -1, [&ready] { return ready; } } }), 0);
    EXPECT_EQ(clock.NowMs(), 1200);
    EXPECT_EQ(moves, (std::vector<std::int64_t> { 700, 1200 }));
    // No source and no action is left, so the clock moves by the full time: 1200 + 5000 = 6200.
    EXPECT_EQ(clock.Wait(5000, {}), -1);
    EXPECT_EQ(clock.NowMs(), 6200);
}

// A setting of the wall clock moves it alone; the waits and the monotonic clock run on.
TEST(TestClockWait, TheWallClockSetMovesOnlyTheWallAndIsToldOnce)
{
    TTestClock clock(0.0);
    const TWaitSource moved = clock.WallMoved();
    EXPECT_EQ(clock.Wait(1000, {}), -1);
    clock.Advance(500);
    EXPECT_EQ(clock.NowMs(), 1500);
    EXPECT_EQ(clock.MonotonicMs(), 1500);
    clock.Set(MsToDateTime(90000)); // a scene set, no setting of a running clock
    EXPECT_FALSE(moved.Ready());
    clock.MoveWall(-2 * 3600000);
    EXPECT_EQ(clock.NowMs(), 90000 - 2 * 3600000);
    EXPECT_EQ(clock.MonotonicMs(), 1500);
    // Asking takes the notice away: the first Ready reports the move, the second has nothing left
    // to tell.
    EXPECT_TRUE(moved.Ready());
    EXPECT_FALSE(moved.Ready());
    // Due 700 ms from the present wall time. The move made by this action ends the wait, with the
    // monotonic clock at 1500 + 700 = 2200 and not at the full 5000 ms.
    clock.At(MsToDateTime(90000 - 2 * 3600000 + 700), [&clock] { clock.MoveWall(3600000); });
    EXPECT_EQ(clock.Wait(5000, { moved }), 0);
    EXPECT_EQ(clock.MonotonicMs(), 2200);
}

TEST(SystemClockWait, TheWallClockSourceStaysQuietWhileNobodySetsTheClock)
{
    TSystemClock clock;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(clock.Wait(60, { clock.WallMoved() }), -1);
    EXPECT_GE(ElapsedMs(start), 60);
}

TEST(ScaledClockWait, TheWallClockMovesOnceAtItsMomentAndTheWaitEndsThere)
{
    const std::int64_t startMs = 1000LL * 86400000;
    constexpr std::int64_t kMoveMs = 600000; // 10 simulated minutes, 0.6 s
    TScaledClock clock(startMs, 1000, { kMoveMs, -7200000 });
    // Read twice around the wall clock: when both fall before the move, the wall clock is unmoved.
    const std::int64_t first = clock.MonotonicMs();
    const std::int64_t real = clock.RealNowMs();
    // The move could come between the readings. Only if this later reading still lies before it
    // was the wall clock surely read before it too.
    if (clock.MonotonicMs() < kMoveMs) {
        EXPECT_GE(real - startMs, first);
    }
    const TWaitSource moved = clock.WallMoved();
    // The time limit is twice the moment of the move, so index 0 shows that the move ended the
    // wait.
    EXPECT_EQ(clock.Wait(2 * kMoveMs, { moved }), 0);
    EXPECT_GE(clock.MonotonicMs(), kMoveMs);
    EXPECT_LE(clock.RealNowMs() - (startMs + clock.MonotonicMs() - 7200000), 0);
    EXPECT_FALSE(moved.Ready());
    // The move was already told and happens once, so this short wait runs out.
    EXPECT_EQ(clock.Wait(2000, { moved }), -1);
}

TEST(ScaledClockWait, TheEnvironmentGivesTheStartTheFactorAndAMove)
{
    const char* const saved = std::getenv("VKD_TEST_CLOCK");
    // Copied because setenv below may invalidate the pointer. Afterwards saved is only compared
    // with null, which keeps an unset variable apart from an empty one.
    const std::string kept = saved ? saved : "";
    struct TCase {
        const char* Value;
        bool Good;
    };
    // A move needs both its moment after '@' and a signed amount. A moment alone, a negative
    // moment or text left over at the end makes the whole value bad.
    for (const TCase& c : { TCase { "2027-01-03 10:00:00*60", true }, TCase { "2027-01-03 10:00:00*60@30-7200", true },
             TCase { "2027-01-03 10:00:00*60@30+7200", true }, TCase { "2027-01-03 10:00:00*60x", false },
             TCase { "2027-01-03 10:00:00*60@30", false }, TCase { "2027-01-03 10:00:00*60@30-7200x", false },
             TCase { "2027-01-03 10:00:00*60@-1+5", false } }) {
        SCOPED_TRACE(c.Value);
        setenv("VKD_TEST_CLOCK", c.Value, 1);
        if (c.Good)
            EXPECT_TRUE(InstallClockFromEnvironment());
        else
            EXPECT_THROW(InstallClockFromEnvironment(), EConvertError);
        SetClock(nullptr);
    }
    if (saved)
        setenv("VKD_TEST_CLOCK", kept.c_str(), 1);
    else
        unsetenv("VKD_TEST_CLOCK");
}

} // namespace
