// The main loop's activity display and keys.
#include "MainLoopFixture.h"

namespace {

// Checks what the idle wait draws on the screen and which keys end the wait or the loop. Single
// waits go through ShowActivity and whole loops through Schedule; the results are read back from
// the console's text, status_ and the clock. Time is the fixture's clock, so the length of a wait
// is the difference between two Now() values.
TEST_F(MainLoopTest, ActivityShowsDateTimeAndTheTurningMark)
{
    const TDateTime before = Now();
    ShowActivity(daemon_);
    const std::string line = Con().LineText(4);
    EXPECT_EQ(line.substr(6, 11), "We 03/20/24");
    EXPECT_EQ(line.substr(45, 8), "10:00 am");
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
        // "4:29 pm" has 7 characters, so 7 blanks must follow to fill indexes 45 to 58; the label
        // starts at 59.
        EXPECT_EQ(Con().LineText(4).substr(45, 14), c.Shown + std::string(14 - c.Shown.size(), ' '));
        EXPECT_EQ(Con().LineText(4).substr(59, 10), "Activity: ");
    }
}

TEST_F(MainLoopTest, AKeyEndsTheWaitAtOnceAndStaysWhenNoCommand)
{
    const TDateTime before = Now();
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
        // Other threads may sleep on the same clock; counting only the main thread keeps step a
        // count of the loop's own sleeps.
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
    EXPECT_GE(step, 200);
    EXPECT_EQ(status_.LastKey, 'q');
}

TEST_F(MainLoopTest, QLeftByStartUpEndsBeforeTheFirstPass)
{
    // The key is set before Schedule, so an unmoved clock shows that no wait ran.
    status_.LastKey = 'q';
    const TDateTime before = Now();
    Schedule(daemon_, state_);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(status_.LastEventName, "none");
    EXPECT_EQ(status_.LastEventTime, "<no time>");
}

} // namespace
