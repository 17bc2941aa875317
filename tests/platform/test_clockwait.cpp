// The clocks' waits: the system clock blocks until a source is ready or the time is up; the test
// clock moves on to the actions due and looks at the sources after each move.
#include "Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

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
    EXPECT_EQ(clock.Wait(50, { { pipe.ReadEnd(), nullptr } }), -1);
    EXPECT_GE(ElapsedMs(start), 50);

    std::thread writer([&pipe] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pipe.Signal();
    });
    start = std::chrono::steady_clock::now();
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
        return read(pipe.ReadEnd(), &byte, 1) < 0 && false;
    };
    EXPECT_EQ(clock.Wait(40, { { pipe.ReadEnd(), drainNotReady } }), -1);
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
    EXPECT_EQ(clock.Wait(5000, { { -1, [&ready] { return ready; } } }), 0);
    EXPECT_EQ(clock.NowMs(), 1200);
    EXPECT_EQ(moves, (std::vector<std::int64_t> { 700, 1200 }));
    EXPECT_EQ(clock.Wait(5000, {}), -1);
    EXPECT_EQ(clock.NowMs(), 6200);
}

} // namespace
