// The rules between an event and the event pages' controls, without a widget: what the pages
// show for an event, and what a store makes of the pages.
#include "CountrySettings.h"
#include "uevent.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// The country settings outlive a single test, and the time texts depend on them, so they are put
// back to the defaults before each case.
class EventControls : public ::testing::Test {
protected:
    void SetUp() override { SetCountry(TCountrySettings {}); } // month/day/year, "/" and ":"
};

using TCounters = std::array<std::int32_t, 4>; // minute, hour, day, month
using TIntervalTexts = std::array<std::string, 4>;

// The four slots run minute, hour, day, month in all these helpers, so slot n belongs to item n +
// 1 of RGERunEveryX; item 0 stands for no interval.
void SetCounters(TEvent& e, const TCounters& counters)
{
    e.RunEveryXMin = counters[0];
    e.RunEveryXHour = counters[1];
    e.RunEveryXDay = counters[2];
    e.RunEveryXMon = counters[3];
}

TCounters CountersOf(const TEvent& e)
{
    return { e.RunEveryXMin, e.RunEveryXHour, e.RunEveryXDay, e.RunEveryXMon };
}

void SetIntervalTexts(TEventControls& c, const TIntervalTexts& texts)
{
    c.EdXMinute = texts[0];
    c.EdXHour = texts[1];
    c.EdXDay = texts[2];
    c.EdXMonth = texts[3];
}

TIntervalTexts IntervalTextsOf(const TEventControls& c)
{
    return { c.EdXMinute, c.EdXHour, c.EdXDay, c.EdXMonth };
}

// Sunday comes first, the order in which the expectations below list the days.
std::array<bool, 7> WeekdaysOf(const TEventControls& c)
{
    return { c.ChBESu, c.ChBEMo, c.ChBETu, c.ChBEWe, c.ChBETh, c.ChBEFr, c.ChBESa };
}

// Counters are weighed from the month down, and zero or less counts as none. For { 5, 0, 3, 0 }
// the day is the last above zero, so item 3 is shown with "3", and the minute's 5 appears as "0".
TEST_F(EventControls, TheLastCounterAboveZeroIsTheIntervalShown)
{
    const struct {
        TCounters Counters;
        int Item;
        TIntervalTexts Texts;
    } cases[] = {
        { { 0, 0, 0, 0 }, 0, { "0", "0", "0", "0" } },
        { { 7, 0, 0, 0 }, 1, { "7", "0", "0", "0" } },
        { { 5, 0, 3, 0 }, 3, { "0", "0", "3", "0" } },
        { { -2, 0, 0, 9 }, 4, { "0", "0", "0", "9" } },
        { { -1, 0, 0, 0 }, 0, { "0", "0", "0", "0" } },
    };
    for (const auto& c : cases) {
        TEvent e;
        SetCounters(e, c.Counters);
        TEventControls controls;
        // Neither -1 nor "x" is expected in any case, so a control that EventIntoControls failed
        // to set would show.
        controls.RGERunEveryX = -1;
        SetIntervalTexts(controls, { "x", "x", "x", "x" });
        EventIntoControls(e, controls);
        EXPECT_EQ(controls.RGERunEveryX, c.Item) << testing::PrintToString(c.Counters);
        EXPECT_EQ(IntervalTextsOf(controls), c.Texts) << testing::PrintToString(c.Counters);
    }
}

TEST_F(EventControls, RunEveryDayShowsEveryWeekdayTicked)
{
    TEvent e;
    // The array has eight entries and the weekdays use 1 to 7, Sunday first: the entries 1, 4 and
    // 7 are set here, and entry 0 plays no part.
    e.RunOnDays = { false, true, false, false, true, false, false, true }; // Sunday, Wednesday, Saturday
    for (const bool daily : { false, true }) {
        e.RunDaily = daily;
        TEventControls c;
        EventIntoControls(e, c);
        EXPECT_EQ(c.ChBERunDaily, daily);
        // With RunDaily the seven boxes are ticked whatever RunOnDays holds; without it they
        // follow the entries.
        const std::array<bool, 7> shown = daily ? std::array<bool, 7> { true, true, true, true, true, true, true }
                                                : std::array<bool, 7> { true, false, false, true, false, false, true };
        EXPECT_EQ(WeekdaysOf(c), shown) << "daily " << daily;
    }
}

// A time of 0 the file held no text for leaves its field as it was; the box is ticked only for a
// window of two times.
TEST_F(EventControls, DoNotRunTimesShowTheirTextsOrLeaveTheFields)
{
    // Times are fractions of a day, so 0.25 is six in the morning and 0.5 noon. The texts come
    // from EventTimeText to match the country's format.
    const std::string six = EventTimeText(0.25L);
    const std::string noon = EventTimeText(0.5L);
    // In the last case "from" is 0 but a text was read for it, so "25:61" is shown as it stood;
    // the box stays unticked because one of the two times is still 0.
    const struct {
        TSetupDateTime From, Until;
        std::optional<std::string> FromRead;
        std::string FromText, UntilText;
        bool Ticked;
    } cases[] = {
        { 0.0L, 0.0L, std::nullopt, "before", "before", false },
        { 0.25L, 0.5L, std::nullopt, six, noon, true },
        { 0.25L, 0.0L, std::nullopt, six, "before", false },
        { 0.0L, 0.5L, std::string("25:61"), "25:61", noon, false },
    };
    for (const auto& c : cases) {
        TEvent e;
        e.DoNotRunFrom = c.From;
        e.DoNotRunUntil = c.Until;
        e.DoNotRunFromRead = c.FromRead;
        TEventControls controls;
        controls.EdEDoNotRunFrom = "before";
        controls.EdEDoNotRunUntil = "before";
        EventIntoControls(e, controls);
        EXPECT_EQ(controls.EdEDoNotRunFrom, c.FromText) << c.FromText << " " << c.UntilText;
        EXPECT_EQ(controls.EdEDoNotRunUntil, c.UntilText) << c.FromText << " " << c.UntilText;
        EXPECT_EQ(controls.ChBEDoNotRun, c.Ticked) << c.FromText << " " << c.UntilText;
    }
}

// A semaphore box is ticked when its path is not empty, the delay's box when the delay is above
// zero; a delay of -3 still shows its number beside an unticked box.
TEST_F(EventControls, TypeSemaphoresAndDelayShowAsTheirBoxesAndFields)
{
    TEvent e;
    e.Type = "x";
    e.SemPath = "/tmp/go";
    e.SemDelay = -3;
    e.ETimeRead = "7:00 sharp";
    TEventControls c;
    EventIntoControls(e, c);
    EXPECT_EQ(c.RGEType, -1) << "a letter of no item";
    EXPECT_TRUE(c.ChBESemPath);
    EXPECT_EQ(c.EdESemPath, "/tmp/go");
    EXPECT_FALSE(c.ChBEDenySemPath);
    EXPECT_EQ(c.EdEDenySemPath, "");
    EXPECT_FALSE(c.ChBESemDelay);
    EXPECT_EQ(c.EdESemDelay, "-3");
    EXPECT_EQ(c.EdETime, "7:00 sharp") << "a text the daemon cannot read is shown as the file held it";

    // The controls are used again on purpose: the second fill must replace the -1 and the unticked
    // delay box left by the first.
    e.Type = "D";
    e.SemDelay = 5;
    EventIntoControls(e, c);
    EXPECT_EQ(c.RGEType, 4);
    EXPECT_TRUE(c.ChBESemDelay);
    EXPECT_EQ(c.EdESemDelay, "5");
}

// In the first case item 2 reads the hour's "4" and the other three counters go to zero. Item 0
// clears all four, while -1 reads and clears nothing.
TEST_F(EventControls, OnlyTheChosenIntervalIsReadAndTheOthersBecomeZero)
{
    const struct {
        int Item;
        TIntervalTexts Texts;
        TCounters Stored;
    } cases[] = {
        { 2, { "0", "4", "0", "0" }, { 0, 4, 0, 0 } },
        { 2, { "9", "x", "9", "9" }, { 0, 2, 0, 0 } }, // no whole number: the counter stays
        { 0, { "9", "9", "9", "9" }, { 0, 0, 0, 0 } },
        { -1, { "9", "9", "9", "9" }, { 1, 2, 3, 4 } }, // no item chosen: all stay
    };
    for (const auto& c : cases) {
        TEvent e;
        // Four different values above zero let a kept counter be told from a cleared one and from
        // one stored in the wrong slot.
        SetCounters(e, { 1, 2, 3, 4 });
        TEventControls controls;
        controls.RGERunEveryX = c.Item;
        SetIntervalTexts(controls, c.Texts);
        ControlsIntoEvent(controls, e);
        EXPECT_EQ(CountersOf(e), c.Stored) << "item " << c.Item;
    }
}

// "From" is read before "until": when it is bad nothing is stored, but when only "until" is bad
// the new "from" is already in the event. Unticking clears the times only when both were set, so a
// lone "from" of 0.25 survives.
TEST_F(EventControls, DoNotRunTimesAreStoredByTheirBoxAndTexts)
{
    const std::string six = EventTimeText(0.25L);
    const std::string noon = EventTimeText(0.5L);
    const struct {
        bool Ticked;
        std::string FromText, UntilText;
        TSetupDateTime From, Until; // before the store
        TSetupDateTime StoredFrom, StoredUntil;
    } cases[] = {
        { true, six, noon, 0.0L, 0.0L, 0.25L, 0.5L },
        { true, "x", noon, 0.1L, 0.2L, 0.1L, 0.2L }, // a bad "from" leaves both
        { true, six, "x", 0.1L, 0.2L, 0.25L, 0.2L }, // a bad "until" only its own
        { false, six, noon, 0.25L, 0.5L, 0.0L, 0.0L }, // unticked: the window is cleared
        { false, six, "", 0.25L, 0.0L, 0.25L, 0.0L }, // never a window: it stays
    };
    for (const auto& c : cases) {
        TEvent e;
        e.DoNotRunFrom = c.From;
        e.DoNotRunUntil = c.Until;
        TEventControls controls;
        controls.ChBEDoNotRun = c.Ticked;
        controls.EdEDoNotRunFrom = c.FromText;
        controls.EdEDoNotRunUntil = c.UntilText;
        ControlsIntoEvent(controls, e);
        // Comparing exactly is possible because 0.25 and 0.5 have exact binary values, and 0.1L
        // and 0.2L are only carried over unchanged.
        EXPECT_EQ(e.DoNotRunFrom, c.StoredFrom) << c.Ticked << " " << c.FromText << " " << c.UntilText;
        EXPECT_EQ(e.DoNotRunUntil, c.StoredUntil) << c.Ticked << " " << c.FromText << " " << c.UntilText;
    }
}

// A text that still shows the value keeps what the file held; a typed one is read.
TEST_F(EventControls, AnUntouchedMomentKeepsTheTextReadAndATypedOneIsRead)
{
    TEvent e;
    e.RunSemOnly = false;
    e.ETime = 0.5L;
    e.ETimeRead = "12:00:00";
    e.EDate = 0.0L;
    e.EDateRead = "someday";
    TEventControls c;
    // Filling the controls and storing them again without an edit must change nothing, even for
    // "someday", which is no date and was shown as read.
    EventIntoControls(e, c);
    ControlsIntoEvent(c, e);
    EXPECT_EQ(e.ETime, 0.5L);
    EXPECT_EQ(e.ETimeRead, "12:00:00");
    EXPECT_EQ(e.EDateRead, "someday");

    // Neither text matches what the event would show any more, so both are read as typed and the
    // texts kept from the file are dropped.
    c.EdETime = EventTimeText(0.25L);
    c.EdEDate = "no date";
    ControlsIntoEvent(c, e);
    EXPECT_EQ(e.ETime, 0.25L);
    EXPECT_EQ(e.ETimeRead, std::nullopt);
    EXPECT_EQ(e.EDate, 0.0L) << "a text that is no date stores 0";
    // EDate was 0 before this store as well, so only the dropped text shows that the field was
    // read anew.
    EXPECT_EQ(e.EDateRead, std::nullopt);
}

// Clearing depends on the change, not on the tick: ControlsIntoEvent compares the box with the
// event's old RunSemOnly. From false to true, 0.5 and 45000 become 0 and the text read is dropped;
// an event that already had it true keeps all three.
TEST_F(EventControls, TickingRunOnSemaphoreOnlyClearsTheStartTimeAndDate)
{
    for (const bool wasSemOnly : { false, true }) {
        TEvent e;
        e.RunSemOnly = wasSemOnly;
        e.ETime = 0.5L;
        e.ETimeRead = "12:00";
        e.EDate = 45000.0L;
        TEventControls c;
        EventIntoControls(e, c);
        // Set after the fill, which would otherwise overwrite it with the event's own value.
        c.ChBERunOnSemOnly = true;
        ControlsIntoEvent(c, e);
        EXPECT_EQ(e.ETime, wasSemOnly ? 0.5L : 0.0L) << "was " << wasSemOnly;
        EXPECT_EQ(e.EDate, wasSemOnly ? 45000.0L : 0.0L) << "was " << wasSemOnly;
        EXPECT_EQ(e.ETimeRead.has_value(), wasSemOnly) << "was " << wasSemOnly;
    }
}

// The boxes decide, not the texts: "/tmp/go" stands in its field but is stored as an empty path
// because its box is unticked, while "/tmp/stop" is stored.
TEST_F(EventControls, UntickedBoxesStoreNoPathAndNoDelay)
{
    TEvent e;
    e.Type = "k";
    e.SemDelay = 5;
    TEventControls c;
    EventIntoControls(e, c);
    c.RGEType = -1;
    c.ChBESemPath = false;
    c.EdESemPath = "/tmp/go";
    c.ChBEDenySemPath = true;
    c.EdEDenySemPath = "/tmp/stop";
    c.ChBESemDelay = false;
    ControlsIntoEvent(c, e);
    EXPECT_EQ(e.Type, "k") << "no item keeps the type";
    EXPECT_EQ(e.SemPath, "");
    EXPECT_EQ(e.DenyPath, "/tmp/stop");
    EXPECT_EQ(e.SemDelay, 0);

    c.ChBESemDelay = true;
    c.EdESemDelay = "soon";
    // The first store left the delay at 0, which could not tell a kept value from a cleared one; 7
    // can.
    e.SemDelay = 7;
    ControlsIntoEvent(c, e);
    EXPECT_EQ(e.SemDelay, 7) << "no whole number: the delay stays";
}

} // namespace
