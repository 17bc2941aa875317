// The events of a main-loop pass.
#include "MainLoopFixture.h"

namespace {

TEST_F(MainLoopTest, ADueEventIsStartedAndNoted)
{
    WriteFile("go.sem", "");
    ReadConfig("[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=runner\r\nRunSemOnly=True\r\nSemPath=" +
        PathOf("go.sem") + "\r\nProgram=" + PathOf("no-such-program") + "\r\n");
    BeginSchedule(daemon_, state_);
    RunPass(daemon_, state_);
    daemon_.Threads.WaitAll(TThreadKind::Start);
    EXPECT_EQ(status_.LastEventName, "runner");
    EXPECT_EQ(status_.LastEventTime, "10:00");
    EXPECT_EQ(status_.LastDelay, 0);
    EXPECT_EQ(CountLog("Event runner error: Error: file " + PathOf("no-such-program") + " not found."), 1);
    RunPass(daemon_, state_);
    daemon_.Threads.WaitAll(TThreadKind::Start);
    EXPECT_EQ(CountLog("StartEvent: runner, day: Wednesday"), 1);
}

} // namespace
