/*
 * Drives one event through simulated main-loop passes at chosen clock moments and checks in which
 * of them it is due. Each test gets a new event for 2024-03-20 10:00 and steers it by changing its
 * fields and by creating or removing empty files. LastStart, SemSeen and EDateTime stay on the
 * event from pass to pass, so the order of the passes is part of each case.
 */
#include "test_event_helpers.h"

#include "Ulog.h"

#include <filesystem>

namespace {

const TDateTime kDue = At(2024, 3, 20, 10);

class DueTest : public EventFixture {
protected:
    void SetUp() override
    {
        EventFixture::SetUp();
        event_ = Plain(kDue);
    }
    // One main-loop pass at the moment: the semaphore check, then the due test.
    bool PassAt(TDateTime moment)
    {
        SetNow(moment);
        // This has to run before Schedule: it clears SemSeen once the file is gone, and only then
        // can a new file start the event again.
        event_->CheckSemGone();
        return event_->Schedule(daemon_.Log);
    }
    TDateTime Sec(int h, int m, int s) const { return At(2024, 3, 20, h, m, s); }
    void Touch(const std::string& name) const { WriteFile(name, ""); }
    void Remove(const std::string& name) const { std::filesystem::remove(PathOf(name)); }
    std::size_t DenyLines() const
    {
        std::size_t n = 0;
        for (const auto& line : LogTexts())
            n += line.find("NOT started because DenySem") != std::string::npos;
        return n;
    }

    std::unique_ptr<TEvent> event_;
};

TEST_F(DueTest, OneStartInTheMinuteOfTheNextStart)
{
    // 10:00:04 falls in the start minute and is due. 10:00:10 is in that minute too, but LastStart
    // already lies there. 10:01:00 is past it, and a missed minute is not made up.
    const std::vector<std::pair<TDateTime, bool>> passes = { { Sec(9, 59, 58), false }, { Sec(10, 0, 4), true },
        { Sec(10, 0, 10), false }, { Sec(10, 1, 0), false } };
    for (const auto& [moment, due] : passes)
        EXPECT_EQ(PassAt(moment), due) << Iso(moment);
    EXPECT_EQ(Ms(event_->LastStart), Ms(Sec(10, 0, 4)));
    EXPECT_FALSE(event_->SemSeen);
}

TEST_F(DueTest, TheSameMinuteOnAnotherDayIsNotDue)
{
    EXPECT_FALSE(PassAt(At(2024, 3, 21, 10, 0, 4)));
    EXPECT_FALSE(PassAt(At(2024, 4, 20, 10, 0, 4)));
    EXPECT_FALSE(PassAt(At(2025, 3, 20, 10, 0, 4)));
}

TEST_F(DueTest, SemaphoreAfterATimeStartWaitsForTheNextMinute)
{
    event_->SemPath = PathOf("go.sem");
    ASSERT_TRUE(PassAt(Sec(10, 0, 4)));
    EXPECT_FALSE(event_->SemSeen);
    // The 10:00:04 start has used up its minute, so the file waits through 10:00:58 and starts at
    // 10:01:02. At 10:02:02 it still exists but is marked by SemSeen.
    Touch("go.sem");
    EXPECT_FALSE(PassAt(Sec(10, 0, 20)));
    EXPECT_FALSE(PassAt(Sec(10, 0, 58)));
    EXPECT_TRUE(PassAt(Sec(10, 1, 2)));
    EXPECT_TRUE(event_->SemSeen);
    EXPECT_FALSE(PassAt(Sec(10, 2, 2)));
}

TEST_F(DueTest, SemaphorePresentAtATimeStartIsUsedUp)
{
    event_->SemPath = PathOf("go.sem");
    Touch("go.sem");
    // A start by time marks a file that is already there, so it causes no second start in the
    // following minutes.
    ASSERT_TRUE(PassAt(Sec(10, 0, 4)));
    EXPECT_TRUE(event_->SemSeen);
    for (int m = 1; m < 10; ++m)
        EXPECT_FALSE(PassAt(Sec(10, m, 4))) << m;
}

TEST_F(DueTest, AFileThatStaysStartsOnceAndAgainAfterItWasGone)
{
    // A start date long past rules out a start by time, which leaves only the semaphore.
    event_->EDateTime = At(2024, 1, 1);
    event_->SemPath = PathOf("go.sem");
    Touch("go.sem");
    int starts = 0;
    // 180 passes from 11:00:03 to 13:59:03, stepped in whole milliseconds so that no rounding adds
    // up.
    for (int minute = 0; minute < 180; ++minute)
        starts += PassAt(MsToDateTime(Ms(Sec(11, 0, 3)) + minute * 60000));
    EXPECT_EQ(starts, 1);
    Remove("go.sem");
    EXPECT_FALSE(PassAt(Sec(14, 0, 3)));
    EXPECT_FALSE(event_->SemSeen);
    Touch("go.sem");
    EXPECT_TRUE(PassAt(Sec(14, 0, 9)));
}

// The file is looked at only during a pass. SemSeen therefore survives the exchange, and the new
// file counts as the old one.
TEST_F(DueTest, AFileRemovedAndCreatedBetweenPassesIsNotSeenAgain)
{
    event_->EDateTime = At(2024, 1, 1);
    event_->SemPath = PathOf("go.sem");
    Touch("go.sem");
    EXPECT_TRUE(PassAt(Sec(11, 0, 3)));
    Remove("go.sem");
    Touch("go.sem");
    EXPECT_FALSE(PassAt(Sec(11, 1, 3)));
}

TEST_F(DueTest, WildcardSemaphore)
{
    std::filesystem::create_directory(PathOf("in"));
    event_->EDateTime = At(2024, 1, 1);
    event_->SemPath = PathOf("in") + "/*.sem";
    EXPECT_FALSE(PassAt(Sec(11, 0, 3)));
    Touch("in/other.txt");
    EXPECT_FALSE(PassAt(Sec(11, 1, 3)));
    Touch("in/job42.sem");
    EXPECT_TRUE(PassAt(Sec(11, 2, 3)));
}

TEST_F(DueTest, DenyFileTurnsTheStartDownOncePerMinute)
{
    event_->Name = "Backup";
    event_->DenyPath = PathOf("no.sem");
    Touch("no.sem");
    EXPECT_FALSE(PassAt(Sec(10, 0, 4)));
    EXPECT_FALSE(PassAt(Sec(10, 0, 10)));
    // A denied start still sets LastStart, which keeps the second pass in that minute from logging
    // again. EDateTime does not move.
    EXPECT_EQ(Ms(event_->LastStart), Ms(Sec(10, 0, 4)));
    EXPECT_EQ(Ms(event_->EDateTime), Ms(kDue));
    const auto lines = LogTexts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Event Backup NOT started because DenySem " + PathOf("no.sem") + " exist.");
    EXPECT_EQ(ReadFile("velkodar.log").substr(0, 2), "+ ");
}

TEST_F(DueTest, DenyLineOnlyWhileLoggingAndIndependentOfTheEventsLogSwitch)
{
    event_->DenyPath = PathOf("no.sem");
    event_->Log = false;
    Touch("no.sem");
    daemon_.Log.LoggingEnabled = false;
    EXPECT_FALSE(PassAt(Sec(10, 0, 4)));
    EXPECT_EQ(DenyLines(), 0u);
    daemon_.Log.LoggingEnabled = true;
    // The denied pass has used up 10:00, so the start moves on a minute to be denied afresh.
    event_->EDateTime = Sec(10, 1, 0);
    EXPECT_FALSE(PassAt(Sec(10, 1, 4)));
    EXPECT_EQ(DenyLines(), 1u);
    daemon_.Log.LogFile.reset();
    event_->EDateTime = Sec(10, 2, 0);
    EXPECT_FALSE(PassAt(Sec(10, 2, 4)));
}

TEST_F(DueTest, DeniedSemaphoreStartsOnceTheDenyFileIsGone)
{
    event_->EDateTime = At(2024, 1, 1);
    event_->SemPath = PathOf("go.sem");
    event_->DenyPath = PathOf("no.sem");
    Touch("go.sem");
    Touch("no.sem");
    EXPECT_FALSE(PassAt(Sec(11, 0, 3)));
    // A denial leaves the file unmarked, so its start is only put off. The denial at 11:01:03 also
    // uses up that minute, hence 11:01:09 is too early and 11:02:03 starts.
    EXPECT_FALSE(event_->SemSeen);
    EXPECT_FALSE(PassAt(Sec(11, 1, 3)));
    Remove("no.sem");
    EXPECT_FALSE(PassAt(Sec(11, 1, 9)));
    EXPECT_TRUE(PassAt(Sec(11, 2, 3)));
    EXPECT_EQ(DenyLines(), 2u);
}

TEST_F(DueTest, PausedIsNeverDueAndKeepsTheSemaphoreMark)
{
    event_->SemPath = PathOf("go.sem");
    event_->Paused = true;
    Touch("go.sem");
    EXPECT_FALSE(PassAt(Sec(10, 0, 4)));
    EXPECT_FALSE(event_->SemSeen);
    EXPECT_EQ(event_->LastStart, 0.0);
    event_->SemSeen = true;
    Remove("go.sem");
    SetNow(Sec(10, 1, 4));
    // Schedule is called without CheckSemGone here, to show that a paused event leaves the mark
    // alone.
    EXPECT_FALSE(event_->Schedule(daemon_.Log));
    EXPECT_TRUE(event_->SemSeen);
}

TEST_F(DueTest, SemaphoreOnlyAndNotimeStartOnlyByFile)
{
    for (const bool semOnly : { true, false }) {
        event_ = Plain(kDue);
        event_->RunSemOnly = semOnly;
        event_->notime = !semOnly;
        event_->SemPath = PathOf("go.sem");
        Remove("go.sem");
        EXPECT_FALSE(PassAt(Sec(10, 0, 4))) << semOnly;
        Touch("go.sem");
        // The refused pass at 10:00:04 did not set LastStart, so the file can still start the
        // event within the same minute.
        EXPECT_TRUE(PassAt(Sec(10, 0, 10))) << semOnly;
    }
}

TEST_F(DueTest, EmptyPathsLeaveOnlyTheTimeTest)
{
    Touch("go.sem");
    EXPECT_FALSE(PassAt(Sec(9, 59, 4)));
    EXPECT_TRUE(PassAt(Sec(10, 0, 4)));
    EXPECT_FALSE(event_->SemSeen);
}

TEST_F(DueTest, AnEventInErrorIsStillDueByTime)
{
    event_->HasError = true;
    event_->ErrorText = "cannot interpret DoNotRunFrom";
    EXPECT_TRUE(PassAt(Sec(10, 0, 4)));
}

TEST_F(DueTest, MissingSemaphoreDirectoryCountsAsNoFile)
{
    event_->EDateTime = At(2024, 1, 1);
    event_->SemPath = PathOf("missing/dir/*.sem");
    event_->SemSeen = true;
    EXPECT_FALSE(PassAt(Sec(11, 0, 3)));
    EXPECT_FALSE(event_->SemSeen);
}

} // namespace
