// The date/time list dialog in the real program: opened from the page "Events base", refilled
// on every "list...", edited with real input, and Ok for the event it was opened for.
#include "support_vkdsetup.h"

#include <QJsonArray>

namespace {

// Runs the date/time list dialog inside the real setup program and checks what it shows and
// stores. SetUp writes two events and a stored list for each; a test then passes Run a script of
// box answers and a script of input actions. Each "dump" action takes a snapshot in mid-run, so
// its place among the clicks decides which state it captures. Items and Visible read those
// snapshots after the program has ended. The first answer goes to the box at start-up, so a log of
// size 1 means the dialog raised no box of its own.
class DateTimeListProgram : public SetupProgram {
protected:
    void SetUp() override
    {
        SetupProgram::SetUp();
        WriteText(Work("velkodar.cfg"),
            "[program]\r\nsigntime=0\r\n[Events]\r\nNoOfEvents=2\r\n[Event 1]\r\nName=one\r\n[Event "
            "2]\r\nName=two\r\n");
        WriteText(Work("kill"), "");
        // Event 1's list is stored unsorted and with one line twice, so the dialog has both to
        // sort and to drop the duplicate: three lines become two items.
        WriteText(Work("e1list.vkd"), "12/24/2026 08:00:00\r\n01/05/2027 09:00:00\r\n12/24/2026 08:00:00\r\n");
        WriteText(Work("e2list.vkd"), "02/02/2026 02:00:00\r\n");
    }
    std::vector<std::string> Items(const std::string& dump)
    {
        std::vector<std::string> items;
        // A list box absent from the dump gives an empty result, as does one without items.
        // toArray returns by value, so the array outlives the temporary dump it came from.
        for (const auto& item : ReadDump(Out(dump))["FDateTimeList.LBList"]["items"].toArray())
            items.push_back(item.toString().toStdString());
        return items;
    }
    // A dialog that is not in the dump counts as not visible.
    bool Visible(const std::string& dump) { return ReadDump(Out(dump))["FDateTimeList"]["visible"].toBool(); }
};

TEST_F(DateTimeListProgram, OpensModelessSortedAndIsRefilledOnEveryList)
{
    const TSetupRun run = Run({ "Ok" },
        { "page 3", "click BEDateTimeList", "dump " + Out("opened"), "keys FDateTimeList.EdTime 10:30",
            "keys FDateTimeList.EdDate 03/01/2026", "click FDateTimeList.BAdd", "dump " + Out("added"),
            // The main window stays usable, and "list..." while open drops the added entry.
            "click BEDateTimeList", "dump " + Out("refilled"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("skipped"), std::string::npos) << run.Stderr;
    EXPECT_EQ(run.Log.size(), 1u);
    EXPECT_TRUE(Visible("opened"));
    // The order is that of the text, not of time: "01/05/2027" comes before "12/24/2026" because
    // "01" sorts before "12".
    const std::vector<std::string> stored { "01/05/2027 09:00:00", "12/24/2026 08:00:00" };
    EXPECT_EQ(Items("opened"), stored);
    // The typed 10:30 gains its seconds, and the entry lands in the middle because "03" sorts
    // between "01" and "12".
    EXPECT_EQ(Items("added"),
        (std::vector<std::string> { "01/05/2027 09:00:00", "03/01/2026 10:30:00", "12/24/2026 08:00:00" }));
    // The added entry was only in the list box, as Ok had not been pressed, so opening again
    // brings back the stored two.
    EXPECT_EQ(Items("refilled"), stored);
}

TEST_F(DateTimeListProgram, DeleteOkAndCancelWithEnterAndEscape)
{
    // Item 0 is the January entry. Return in the list acts as Ok and keeps the deletion; Escape
    // acts as Cancel and drops the April entry. The list is opened again after each to see what
    // was stored.
    const TSetupRun run = Run({ "Ok" },
        { "page 3", "click BEDateTimeList", "pick FDateTimeList.LBList 0", "click FDateTimeList.BDelete",
            "key FDateTimeList.LBList Return", "dump " + Out("ok"), "click BEDateTimeList", "dump " + Out("stored"),
            "keys FDateTimeList.EdTime 11:00", "keys FDateTimeList.EdDate 04/04/2026", "click FDateTimeList.BAdd",
            "key FDateTimeList.LBList Escape", "dump " + Out("cancelled"), "click BEDateTimeList",
            "dump " + Out("unchanged"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("skipped"), std::string::npos) << run.Stderr;
    EXPECT_EQ(run.Log.size(), 1u);
    EXPECT_FALSE(Visible("ok"));
    EXPECT_EQ(Items("stored"), (std::vector<std::string> { "12/24/2026 08:00:00" }));
    EXPECT_FALSE(Visible("cancelled"));
    EXPECT_EQ(Items("unchanged"), (std::vector<std::string> { "12/24/2026 08:00:00" }));
}

TEST_F(DateTimeListProgram, LeavingAnEmptyFieldResetsItBeforeTheAdd)
{
    // "keys" without a text empties the field. The click on BAdd then takes the focus away, which
    // triggers the check; the second answer is for its error box.
    const TSetupRun run = Run({ "Ok", "Ok" },
        { "page 3", "click BEDateTimeList", "keys FDateTimeList.EdDate 03/01/2026", "keys FDateTimeList.EdTime",
            "click FDateTimeList.BAdd", "dump " + Out("after"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    ASSERT_EQ(run.Log.size(), 2u);
    EXPECT_EQ(run.Log[1][0], "error");
    // rfind with position 0 tests for a prefix, which leaves the example time at the end of the
    // message open.
    EXPECT_EQ(run.Log[1][2].rfind("'' is not a valid time. Example: ", 0), 0u) << LogLine(run.Log[1]);
    EXPECT_EQ(ReadDump(Out("after"))["FDateTimeList.EdTime"]["text"].toString(), "00:00:00");
}

TEST_F(DateTimeListProgram, OkStoresIntoTheEventItWasOpenedFor)
{
    // Opened for event 1, the main window then picks event 2, Ok; back on event 1 the list
    // holds the new entry.
    const TSetupRun run = Run({ "Ok" },
        { "page 3", "pick CBEName 0", "click BEDateTimeList", "keys FDateTimeList.EdTime 10:30",
            "keys FDateTimeList.EdDate 03/01/2026", "click FDateTimeList.BAdd", "pick CBEName 1",
            "click FDateTimeList.BOk", "pick CBEName 0", "click BEDateTimeList", "dump " + Out("event1"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("skipped"), std::string::npos) << run.Stderr;
    EXPECT_EQ(run.Log.size(), 1u);
    // The entry must be in event 1's list although event 2 was the one selected when Ok was
    // clicked.
    EXPECT_EQ(Items("event1"),
        (std::vector<std::string> { "01/05/2027 09:00:00", "03/01/2026 10:30:00", "12/24/2026 08:00:00" }));
}

TEST_F(DateTimeListProgram, OkWithNoEventShownTellsMinusOne)
{
    // Replaces the configuration written by SetUp, so that the dialog opens with no event
    // selected.
    WriteText(Work("velkodar.cfg"), "[program]\r\nsigntime=0\r\n[Events]\r\nNoOfEvents=0\r\n");
    const TSetupRun run = Run({ "Ok", "Ok" },
        { "page 3", "click BEDateTimeList", "dump " + Out("empty"), "click FDateTimeList.BOk", "dump " + Out("after"),
            "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    ASSERT_EQ(run.Log.size(), 2u);
    EXPECT_EQ(Items("empty"), std::vector<std::string> {});
    // Ok reports event number 0 in a box and still closes the dialog.
    EXPECT_EQ(run.Log[1][2], "no event to save to, current event no is 0");
    EXPECT_FALSE(Visible("after"));
}

} // namespace
