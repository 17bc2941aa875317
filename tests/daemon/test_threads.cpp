// The thread registry (counts, waits, limits) and the mail file that deletes itself.
#include "Clock.h"
#include "TempDir.h"
#include "UMailFile.h"
#include "UThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A thread body that runs until the test lets it go.
struct TGate {
    std::promise<void> Open;
    // The future is shared because several threads wait on one promise: a single set_value
    // releases every body made from this gate.
    std::shared_future<void> Opened = Open.get_future().share();
    auto Body() const
    {
        // The body captures its own copy of the future, not the gate, so it stays valid if the
        // gate is destroyed first. A promise destroyed unset also ends the wait.
        return [opened = Opened] { opened.wait(); };
    }
};

TEST(ThreadRegistry, CountsEachKindUntilItsBodyHasReturned)
{
    TThreadRegistry registry;
    TGate gate;
    registry.Start(TThreadKind::Start, gate.Body());
    registry.Start(TThreadKind::Start, gate.Body());
    registry.Start(TThreadKind::Mail, gate.Body());
    // The counts can be compared exactly because no body can return before the gate opens.
    EXPECT_EQ(registry.Running(TThreadKind::Start), 2);
    EXPECT_EQ(registry.Running(TThreadKind::Mail), 1);
    gate.Open.set_value();
    registry.WaitAll(TThreadKind::Start);
    registry.WaitAll(TThreadKind::Mail);
    EXPECT_EQ(registry.Running(TThreadKind::Start), 0);
    EXPECT_EQ(registry.Running(TThreadKind::Mail), 0);
}

TEST(ThreadRegistry, WaitForGivesUpAtItsLimitAndSeesTheEnd)
{
    TThreadRegistry registry;
    TGate gate;
    registry.Start(TThreadKind::Mail, gate.Body());
    // The gate is still closed, so this wait can only end by its limit.
    EXPECT_FALSE(registry.WaitFor(TThreadKind::Mail, 50));
    // A thread of another kind does not hold the wait.
    EXPECT_TRUE(registry.WaitFor(TThreadKind::Start, 0));
    gate.Open.set_value();
    EXPECT_TRUE(registry.WaitFor(TThreadKind::Mail, 30000));
}

// The descriptor that waits on the platform clock block on.
TEST(ThreadRegistry, NoneRunningDescriptorIsReadableOnlyWhileNoneRuns)
{
    TThreadRegistry registry;
    TSystemClock real;
    const auto readable = [&] {
        // A result of 0 names the only descriptor in the list as ready; while it is not, the wait
        // runs out and gives another value.
        return real.Wait(20, { { registry.NoneRunningFd(TThreadKind::Mail), nullptr } }) == 0;
    };
    EXPECT_TRUE(readable());
    TGate gate;
    registry.Start(TThreadKind::Mail, gate.Body());
    registry.Start(TThreadKind::Mail, gate.Body());
    EXPECT_FALSE(readable());
    gate.Open.set_value();
    EXPECT_EQ(real.Wait(30000, { { registry.NoneRunningFd(TThreadKind::Mail), nullptr } }), 0);
    // Two threads ran, so a descriptor that became readable at the end of the first could leave a
    // count of 1 here.
    EXPECT_EQ(registry.Running(TThreadKind::Mail), 0);
}

// A registry may go as soon as its wait has returned: the last thread no longer touches it.
TEST(ThreadRegistry, CanBeDestroyedRightAfterTheWait)
{
    for (int round = 0; round < 200; ++round) {
        auto registry = std::make_unique<TThreadRegistry>();
        // An empty body ends at about the moment the wait returns, which is where a late access
        // would happen; the many rounds give that overlap a chance to occur.
        registry->Start(TThreadKind::Start, [] {});
        registry->WaitAll(TThreadKind::Start);
        registry.reset();
    }
}

TEST(ThreadRegistry, WhatTheBodyHoldsIsGoneWhenTheWaitReturns)
{
    TThreadRegistry registry;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    // The move leaves the closure as the only owner, so watch expires only once the body itself is
    // destroyed, not merely when its call has returned.
    registry.Start(TThreadKind::Mail, [held = std::move(held)] {});
    registry.WaitAll(TThreadKind::Mail);
    EXPECT_TRUE(watch.expired());
}

class MailFile : public ::testing::Test {
protected:
    std::string Made(const std::string& name) const
    {
        const std::string path = dir_.File(name);
        std::ofstream(path) << "x";
        return path;
    }
    TTempDir dir_ { "vkdmail" };
};

TEST_F(MailFile, IsDeletedWithItsLastOwner)
{
    const std::string a = Made("a");
    {
        TMailFile file(a);
        EXPECT_EQ(file.Path(), a);
        TMailFile next(std::move(file));
        // Both objects end with this block. The emptied path keeps the moved-from one from owning
        // the file as well.
        EXPECT_TRUE(file.Path().empty());
        EXPECT_TRUE(fs::exists(a));
    }
    EXPECT_FALSE(fs::exists(a));
}

TEST_F(MailFile, TakingAnotherFileDeletesTheOldOne)
{
    const std::string a = Made("a");
    const std::string b = Made("b");
    TMailFile file(a);
    // The temporary dies at the end of this statement, so b survives only if the assignment took
    // the path away from it.
    file = TMailFile(b);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(file.Path(), b);
}

TEST_F(MailFile, AFileAlreadyGoneIsNoFault)
{
    const std::string a = Made("a");
    fs::remove(a);
    EXPECT_NO_THROW({ TMailFile file(a); });
}

} // namespace
