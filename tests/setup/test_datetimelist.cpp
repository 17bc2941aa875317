// The date/time list dialog inside the process: filling, adding with its errors, deleting, Ok
// and Cancel, the exit checks, and Ok for the event the dialog was filled for.
#include "Clock.h"
#include "DateUtils.h"
#include "config_support.h"
#include "udatetimelist.h"
#include "uscripteddialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <fstream>

namespace {

using namespace config_support;

// Records of n events, each with the given list; the dialog counts them as the combo would.
class DateTimeList : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup_ = SetupIn(dir_);
        // SetClock keeps a pointer to this fixture's member, so TearDown has to reset it before
        // the fixture is destroyed.
        SetClock(&clock_);
        // 14 March 2026, 09:30:15.
        clock_.Set(EncodeDate(2026, 3, 14) + EncodeTime(9, 30, 15, 0));
        // The lambda reads count_ at each call, so a test can imitate a deletion by assigning
        // count_ while the dialog is open.
        list_.EventCount = [this] { return count_; };
    }
    void TearDown() override { SetClock(nullptr); }

    void AddEvents(std::vector<std::vector<std::string>> lists)
    {
        for (auto& entries : lists) {
            auto e = std::make_unique<TEvent>();
            e->EDateTimeList = std::move(entries);
            // The increment comes first, so the first list goes to slot 1 and slot 0 stays unused.
            setup_.EventTable[++count_] = std::move(e);
        }
    }
    void Open(int current)
    {
        // The current event must be set before the show handler runs, because the handler fills
        // the list from it and ties the dialog to that event.
        setup_.CurrentEvent = current;
        list_.FDateTimeListOnShow();
    }
    void Type(QLineEdit* field, const QString& text) { field->setText(text); }
    // Splits each line of the dialog log at its tabs. Empty fields are kept, so the positions stay
    // fixed; the tests use field 0 for the kind of box, 2 for the message and 5 for the beep. With
    // no log file the result is empty, which the tests read as no box shown.
    std::vector<std::vector<std::string>> Log() const
    {
        std::vector<std::vector<std::string>> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> fields;
            std::size_t start = 0;
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            // The text behind the last tab has no tab to end it, so the loop leaves it for this
            // line.
            fields.push_back(line.substr(start));
            lines.push_back(fields);
        }
        return lines;
    }
    std::string LastMessage() const
    {
        const auto lines = Log();
        return lines.empty() ? std::string() : lines.back()[2];
    }

    TWorkDir dir_;
    TSetup setup_;
    TTestClock clock_;
    int count_ = 0;
    std::string log_ = dir_.File("dialog.log");
    TScriptedDialogs dialogs_ { QStringList(20, "Ok"), QString::fromStdString(log_) };
    TFDateTimeList list_ { setup_, dialogs_ };
};

TEST_F(DateTimeList, OpeningFillsTheFieldsAndTheEventsListSortedByTextEachOnce)
{
    // The first and third entries are equal and the second sorts before them, so one list tests
    // both the sorting and the removal of duplicates.
    AddEvents({ { "12.01.2027 08:00:00", "03.12.2026 10:00:00", "12.01.2027 08:00:00" } });
    Open(1);
    EXPECT_EQ(list_.EdTime->text(), "09:30:15");
    EXPECT_EQ(list_.EdDate->text(), "14.03.2026");
    EXPECT_EQ(list_.ListEntries(), (std::vector<std::string> { "03.12.2026 10:00:00", "12.01.2027 08:00:00" }));
    // Ok right after opening stores the entries sorted and once.
    list_.BOkOnClick();
    EXPECT_EQ(setup_.EventTable[1]->EDateTimeList, list_.ListEntries());
    EXPECT_TRUE(Log().empty());
}

TEST_F(DateTimeList, AddRefusesMissingAndInvalidTextsAndKeepsEachMomentOnce)
{
    AddEvents({ {} });
    Open(1);
    // The steps build on each other: List is the whole list after the step, not what the step
    // adds. "10:00" and "10:00:00" give the same entry, so the second adds nothing, and "7:05" is
    // stored as "07:05:00".
    const struct {
        const char* Time;
        const char* Date;
        const char* Message; // empty: added or already there, no box
        std::vector<std::string> List;
    } steps[] = {
        { "", "14.03.2026", "no time specified!", {} },
        { "10:00", "", "no date specified!", {} },
        { "ten", "14.03.2026", "no valid datetime!", {} },
        { "10:00", "31.02.2026", "no valid datetime!", {} },
        { "10:00", "14.03.2026", "", { "14.03.2026 10:00:00" } },
        { "10:00:00", "14.03.2026", "", { "14.03.2026 10:00:00" } },
        // Text order, not time order: the day comes first in these settings.
        { "7:05", "02.04.2026", "", { "02.04.2026 07:05:00", "14.03.2026 10:00:00" } },
    };
    // Counts the boxes expected so far. Comparing it with the log after every step also proves
    // that a successful or repeated add shows none.
    std::size_t boxes = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.Time) + " " + s.Date);
        Type(list_.EdTime, s.Time);
        Type(list_.EdDate, s.Date);
        list_.BAddOnClick();
        if (*s.Message) {
            ++boxes;
            EXPECT_EQ(LastMessage(), s.Message);
            EXPECT_EQ(Log().back()[0], "error");
            EXPECT_EQ(Log().back()[5], "beep");
        }
        EXPECT_EQ(Log().size(), boxes);
        EXPECT_EQ(list_.ListEntries(), s.List);
    }
    // A failed add never reaches the event's list.
    EXPECT_TRUE(setup_.EventTable[1]->EDateTimeList.empty());
}

TEST_F(DateTimeList, DeleteRemovesTheSelectedEntryOnlyAndCancelStoresNothing)
{
    AddEvents({ { "01.01.2026 01:00:00", "02.01.2026 02:00:00" } });
    Open(1);
    // With nothing selected, deleting must leave both entries in place.
    list_.LBList->clearSelection();
    list_.BDeleteOnClick();
    EXPECT_EQ(list_.ListEntries().size(), 2u);
    list_.LBList->item(0)->setSelected(true);
    list_.BDeleteOnClick();
    EXPECT_EQ(list_.ListEntries(), (std::vector<std::string> { "02.01.2026 02:00:00" }));
    list_.BCancelOnClick();
    // The deletion took place in the dialog's own list, so after Cancel the event still has both
    // entries.
    EXPECT_EQ(setup_.EventTable[1]->EDateTimeList.size(), 2u);
    // Deleting every entry and Ok leaves the event with an empty list.
    Open(1);
    // Item 0 is taken each time because the rest move up after a deletion; a rising index would
    // skip entries.
    while (list_.LBList->count() > 0) {
        list_.LBList->item(0)->setSelected(true);
        list_.BDeleteOnClick();
    }
    list_.BOkOnClick();
    EXPECT_TRUE(setup_.EventTable[1]->EDateTimeList.empty());
}

TEST_F(DateTimeList, OkWithoutAnEventTellsTheCurrentEventNumber)
{
    const struct {
        int Current;
        const char* Message;
    } cases[] = {
        { -1, "no event to save to, current event no is -1" },
        { 0, "no event to save to, current event no is 0" },
        { 2, "no event to save to, current event no is 2" },
    };
    // With one event only the number 1 is valid, so the cases lie below the range, at the unused
    // slot 0 and just past the end.
    AddEvents({ { "01.01.2026 01:00:00" } });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Current);
        Open(c.Current);
        EXPECT_EQ(list_.LBList->count(), 0);
        // The dialog is shown first so that the visibility check below means something: Ok has to
        // close it even when there is nothing to save to.
        list_.show();
        list_.BOkOnClick();
        EXPECT_EQ(LastMessage(), c.Message);
        EXPECT_FALSE(list_.isVisible());
    }
    EXPECT_EQ(setup_.EventTable[1]->EDateTimeList.size(), 1u);
}

TEST_F(DateTimeList, OkStoresIntoTheEventItWasFilledForAfterASwitch)
{
    AddEvents({ { "01.01.2026 01:00:00" }, { "02.02.2026 02:00:00" } });
    Open(1);
    Type(list_.EdTime, "11:00");
    Type(list_.EdDate, "11.11.2026");
    list_.BAddOnClick();
    // The main window switches to event 2 while the dialog stays open.
    setup_.CurrentEvent = 2;
    list_.BOkOnClick();
    // The list goes to event 1, for which the dialog was opened, although the current event is now
    // 2. Event 2 must keep its own entry.
    EXPECT_EQ(setup_.EventTable[1]->EDateTimeList,
        (std::vector<std::string> { "01.01.2026 01:00:00", "11.11.2026 11:00:00" }));
    EXPECT_EQ(setup_.EventTable[2]->EDateTimeList, (std::vector<std::string> { "02.02.2026 02:00:00" }));
    EXPECT_TRUE(Log().empty());
}

TEST_F(DateTimeList, OkAfterItsEventWasDeletedStoresNothing)
{
    AddEvents({ { "01.01.2026 01:00:00" }, { "02.02.2026 02:00:00" } });
    Open(1);
    // Event 1 is deleted meanwhile: event 2 moves down to position 1.
    setup_.EventTable[1] = std::move(setup_.EventTable[2]);
    // Position 1 is still within the count but now holds the other event's record, and the move
    // has destroyed the one the dialog was filled from. Going by the number alone would overwrite
    // the surviving event's list.
    count_ = 1;
    list_.BOkOnClick();
    EXPECT_EQ(LastMessage(), "no event to save to, current event no is 1");
    EXPECT_EQ(setup_.EventTable[1]->EDateTimeList, (std::vector<std::string> { "02.02.2026 02:00:00" }));
}

TEST_F(DateTimeList, AnEventRenumberedMeanwhileStillGetsItsList)
{
    AddEvents({ { "01.01.2026 01:00:00" }, { "02.02.2026 02:00:00" } });
    Open(2);
    // Removing the only entry makes the expected result an empty list, which differs from what
    // both events started with.
    list_.LBList->item(0)->setSelected(true);
    list_.BDeleteOnClick();
    // Moving the pointer keeps the record itself, so the dialog must still find its event, now at
    // position 1 instead of 2.
    setup_.EventTable[1] = std::move(setup_.EventTable[2]);
    count_ = 1;
    setup_.CurrentEvent = 1;
    list_.BOkOnClick();
    EXPECT_TRUE(setup_.EventTable[1]->EDateTimeList.empty());
    EXPECT_TRUE(Log().empty());
}

TEST_F(DateTimeList, ExitChecksResetAnInvalidFieldWithTheTimeWording)
{
    AddEvents({ {} });
    Open(1);
    // An invalid text is reported and replaced, and a bad date gets the word "time" in its message
    // too. A valid text stays as typed: "7:5" is not padded. The examples in the messages match
    // the time and date of the fixture's clock.
    const struct {
        QLineEdit* Field;
        const char* Text;
        const char* Message; // empty: valid
        const char* After;
    } cases[] = {
        { list_.EdTime, "", "'' is not a valid time. Example: 09:30:15", "00:00:00" },
        { list_.EdTime, "seven", "'seven' is not a valid time. Example: 09:30:15", "00:00:00" },
        { list_.EdTime, "7:5", "", "7:5" },
        { list_.EdDate, "30.02.2024", "'30.02.2024' is not a valid time. Example: 14.03.2026", "31.12.0000" },
        { list_.EdDate, "1.2.2026", "", "1.2.2026" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The log grows over all cases, so each one is measured against its size just before the
        // exit handler runs.
        const std::size_t before = Log().size();
        c.Field->setText(c.Text);
        if (c.Field == list_.EdTime)
            list_.EdTimeOnExit();
        else
            list_.EdDateOnExit();
        EXPECT_EQ(Log().size(), before + (*c.Message ? 1 : 0));
        if (*c.Message) {
            EXPECT_EQ(LastMessage(), c.Message);
        }
        EXPECT_EQ(c.Field->text(), c.After);
    }
}

TEST_F(DateTimeList, TheSavedListFileIsSortedEachOnceWithCrLf)
{
    AddEvents({ { "05.05.2026 05:00:00" } });
    Open(1);
    // 03.03.2026 is added twice and the dates come out of order. With the entry already there,
    // three lines must remain, sorted by text.
    for (const char* date : { "03.03.2026", "01.01.2026", "03.03.2026" }) {
        Type(list_.EdTime, "08:15");
        Type(list_.EdDate, date);
        list_.BAddOnClick();
    }
    list_.BOkOnClick();
    TMainControls controls;
    // The save takes the number of events from the combo's names, so without this name the list of
    // event 1 would not be written.
    controls.CBEName = { "one" };
    controls.CBENameIndex = 0;
    TMessages messages;
    SaveConfig(setup_, controls, messages.Sink());
    EXPECT_TRUE(messages.Texts.empty());
    EXPECT_EQ(ReadBytes(DateTimeListFileName(setup_, 1)),
        "01.01.2026 08:15:00\r\n03.03.2026 08:15:00\r\n05.05.2026 05:00:00\r\n");
}

} // namespace
