// The event pages of the real program, offscreen, under real input: each fixture event picked
// and dumped, the check-box rules, the interval fields, the exit checks with their boxes, the
// Find buttons, the help box, drops, and the event commands on the name combo.
#include "support_vkdsetup.h"

#include <QJsonArray>

#include <ctime>
#include <regex>

namespace {

using TDump = std::map<std::string, QJsonObject>;

// The six log columns of an error box answered with Ok: kind, title, text, buttons offered, answer
// given and sound.
std::vector<std::string> ErrorBox(const std::string& text)
{
    return { "error", "Error", text, "Ok", "Ok", "beep" };
}

// Today as the test's country settings write a date: month/day/year.
std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // Room for the ten characters and the closing null. Month and day are padded with zeros, so 5
    // June 2025 gives "06/05/2025".
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%Y", &local);
    return text;
}

// Runs the real editor on a copy of the fixture's eleven events and checks it through numbered
// dumps. RunWithDumps plays a whole script in one program run, and the dumps are read after it has
// ended, so a dump shows the state at its place in the script, including what earlier actions left
// behind.
class EventPages : public SetupProgram {
protected:
    void SetUp() override
    {
        SetupProgram::SetUp();
        // The program works on this copy, so nothing a test does reaches the fixture. The tests
        // rely on its order: item 0 is "typeK", item 2 "minHour", item 9 "min10" and item 10, the
        // last, "big".
        WriteText(Work("velkodar.cfg"), ReadText(std::string(VKD_FIXTURES) + "/events/velkodar.cfg"));
        WriteText(Work("kill"), "");
    }
    // Runs the actions (answers after the welcome box), each "dump N" written to its own file.
    TSetupRun RunWithDumps(const std::vector<std::string>& answers, std::vector<std::string> actions)
    {
        // "dump 3" becomes "dump " followed by the path of "dump3" in the output directory, the
        // same name that Dump(3) reads. The list is taken by value, so the caller's actions stay
        // as they were.
        for (std::string& a : actions)
            if (a.rfind("dump ", 0) == 0)
                a = "dump " + Out("dump" + a.substr(5));
        actions.push_back("close");
        // This answers the welcome box, which is always Log[0]. A test's own boxes start at
        // Log[1], and a run without any has a log of size 1.
        std::vector<std::string> all { "Ok" };
        all.insert(all.end(), answers.begin(), answers.end());
        TSetupRun run = Run(all, actions);
        EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
        EXPECT_EQ(run.Stderr.find("skipped"), std::string::npos) << run.Stderr;
        return run;
    }
    TDump Dump(int n) { return ReadDump(Out("dump" + std::to_string(n))); }
    // These helpers take the dump by non-const reference because operator[] on a map may insert. A
    // name the dump does not hold yields an empty object, which reads as "", false or 0, so the
    // names must match the dump's exactly.
    static std::string Text(TDump& d, const std::string& name)
    {
        return d["FMain." + name]["text"].toString().toStdString();
    }
    static bool Enabled(TDump& d, const std::string& name) { return d["FMain." + name]["enabled"].toBool(); }
    static bool Checked(TDump& d, const std::string& name) { return d["FMain." + name]["checked"].toBool(); }
    static bool Focus(TDump& d, const std::string& name) { return d["FMain." + name]["focus"].toBool(); }
    static int Index(TDump& d, const std::string& name) { return d["FMain." + name]["index"].toInt(); }
    static std::vector<std::string> Items(TDump& d, const std::string& name)
    {
        std::vector<std::string> items;
        for (const auto& item : d["FMain." + name]["items"].toArray())
            items.push_back(item.toString().toStdString());
        return items;
    }
};

const char* const kWeekdays[] = { "ChBEMo", "ChBETu", "ChBEWe", "ChBETh", "ChBEFr", "ChBESa", "ChBESu" };

TEST_F(EventPages, EachEventPickedShowsItsSettings)
{
    std::vector<std::string> actions { "page 3" };
    // Item k goes to dump k + 1, so Dump(5) below shows item 4. All picks happen in one run, so a
    // field that an event fails to set would still show the value of the event before it.
    for (int k = 0; k < 10; ++k) {
        actions.push_back("pick CBEName " + std::to_string(k));
        actions.push_back("dump " + std::to_string(k + 1));
    }
    // This acts on item 9, the last one picked. The single "Ok" passed to the run answers its
    // confirmation box.
    actions.push_back("click BEDefaults");
    actions.push_back("dump 99");
    const TSetupRun run = RunWithDumps({ "Ok" }, actions);

    TDump d = Dump(1);
    EXPECT_EQ(Text(d, "CBEName"), "typeK");
    // -1 means that no entry of the group is selected for this event, while the next event selects
    // entry 0.
    EXPECT_EQ(Index(d, "RGEType"), -1);
    d = Dump(2);
    // Ticked and locked, the same state that a click on ChBERunDaily produces in the next test.
    for (const char* day : kWeekdays) {
        EXPECT_TRUE(Checked(d, day)) << day;
        EXPECT_FALSE(Enabled(d, day)) << day;
    }
    EXPECT_FALSE(Enabled(d, "EdEDate"));
    EXPECT_EQ(Index(d, "RGEType"), 0);
    d = Dump(3);
    // The selected entry decides which interval field can be edited: 1 goes with EdXMinute, 2 with
    // EdXHour and 3 with EdXDay. The other fields are disabled and show 0.
    EXPECT_EQ(Index(d, "RGERunEveryX"), 2);
    EXPECT_EQ(Text(d, "EdXHour"), "3");
    EXPECT_TRUE(Enabled(d, "EdXHour"));
    EXPECT_EQ(Text(d, "EdXMinute"), "0");
    EXPECT_FALSE(Enabled(d, "EdXMinute"));
    d = Dump(4);
    EXPECT_EQ(Index(d, "RGERunEveryX"), 3);
    EXPECT_EQ(Text(d, "EdXDay"), "2");
    EXPECT_TRUE(Enabled(d, "EdXDay"));
    for (const char* field : { "EdXMinute", "EdXHour", "EdXMonth" }) {
        EXPECT_EQ(Text(d, field), "0") << field;
        EXPECT_FALSE(Enabled(d, field)) << field;
    }
    d = Dump(5);
    // An event that starts on its semaphore alone has no use for a time, so the time controls are
    // off, but its date and weekdays can still be edited. The disabled time field goes on showing
    // the stored 10:00:00.
    for (const char* off : { "EdETime", "LETime", "ChBEUnmissable", "ChBERunDaily", "BEDateTimeList" })
        EXPECT_FALSE(Enabled(d, off)) << off;
    for (const char* on : { "EdEDate", "LEDate", "ChBEMo", "ChBESu" })
        EXPECT_TRUE(Enabled(d, on)) << on;
    EXPECT_EQ(Text(d, "GroupBox10"), "Event starts on semaphore only");
    EXPECT_EQ(Text(d, "EdETime"), "10:00:00");
    EXPECT_EQ(Text(d, "EdEDate"), "05/06/2025");
    d = Dump(6);
    EXPECT_TRUE(Checked(d, "ChBEDoNotRun"));
    EXPECT_TRUE(Enabled(d, "EdEDoNotRunFrom"));
    EXPECT_EQ(Text(d, "EdEDoNotRunFrom"), "22:00:00");
    EXPECT_EQ(Text(d, "GroupBox10"), "Event start");
    d = Dump(7);
    // Without the tick the two time fields are disabled, not emptied: the stored times stay
    // visible.
    EXPECT_FALSE(Checked(d, "ChBEDoNotRun"));
    for (const char* field : { "EdEDoNotRunFrom", "EdEDoNotRunUntil", "LEDoNotRunUntil" })
        EXPECT_FALSE(Enabled(d, field)) << field;
    EXPECT_EQ(Text(d, "EdEDoNotRunFrom"), "22:00:00");
    EXPECT_EQ(Text(d, "EdEDoNotRunUntil"), "06:00:00");
    d = Dump(8);
    // This event and the next mirror each other: here the deny semaphore is set and the start
    // semaphore is not, there the reverse. Each tick must enable its own fields and leave the
    // other's disabled.
    EXPECT_TRUE(Checked(d, "ChBEDenySemPath"));
    EXPECT_TRUE(Enabled(d, "EdEDenySemPath"));
    EXPECT_TRUE(Enabled(d, "BEDenySemPath"));
    EXPECT_EQ(Text(d, "EdEDenySemPath"), "/tmp/deny.sem");
    EXPECT_FALSE(Checked(d, "ChBESemPath"));
    EXPECT_FALSE(Enabled(d, "EdESemPath"));
    d = Dump(9);
    for (const char* on : { "ChBESemPath", "ChBEDelSemAfterStart", "ChBESemDelay" })
        EXPECT_TRUE(Checked(d, on)) << on;
    for (const char* on : { "EdESemPath", "BESemPath", "ChBEDelSemAfterStart", "EdESemDelay", "LESemDelay" })
        EXPECT_TRUE(Enabled(d, on)) << on;
    EXPECT_EQ(Text(d, "EdESemDelay"), "7");
    EXPECT_FALSE(Checked(d, "ChBEDenySemPath"));
    EXPECT_FALSE(Enabled(d, "EdEDenySemPath"));
    d = Dump(10);
    // The event before had a path and a delay of 7. The empty path and the "0" here show that both
    // are set anew at a pick, not left over.
    EXPECT_EQ(Text(d, "EdESemPath"), "");
    EXPECT_FALSE(Enabled(d, "EdESemDelay"));
    EXPECT_EQ(Text(d, "EdESemDelay"), "0");
    EXPECT_EQ(Index(d, "RGERunEveryX"), 1);
    EXPECT_EQ(Text(d, "EdXMinute"), "10");
    EXPECT_FALSE(Checked(d, "ChBESu"));
    EXPECT_TRUE(Enabled(d, "ChBESu"));

    // Defaults: the pages reset, the name and selection kept.
    d = Dump(99);
    EXPECT_EQ(Text(d, "CBEName"), "min10");
    EXPECT_EQ(Index(d, "CBEName"), 9);
    EXPECT_EQ(Text(d, "EdEProgram"), "<default>");
    EXPECT_EQ(Text(d, "EdEParams"), "<default>");
    EXPECT_TRUE(Checked(d, "ChBERunDaily"));
    // A click on ChBERunDaily locks the weekdays, but Defaults leaves them enabled beside the
    // ticked box.
    for (const char* day : kWeekdays) {
        EXPECT_TRUE(Checked(d, day)) << day;
        EXPECT_TRUE(Enabled(d, day)) << day;
    }
    EXPECT_TRUE(Enabled(d, "EdEDate"));
    EXPECT_EQ(Text(d, "EdETime"), "00:00:00");
    // The date field's text when no date is set. A rejected date turns into the same text when the
    // field is left.
    EXPECT_EQ(Text(d, "EdEDate"), "12/31/0000");
    EXPECT_EQ(Index(d, "RGEType"), 0);
    EXPECT_EQ(Index(d, "RGERunEveryX"), 0);
    EXPECT_TRUE(Checked(d, "ChBEWriteLog"));
    EXPECT_TRUE(Checked(d, "ChBERelated"));
    ASSERT_EQ(run.Log.size(), 2u);
    EXPECT_EQ(run.Log[1],
        std::vector<std::string>({ "warning", "Warning",
            "Are you sure you want to set defaults\\n\\rto the current event?", "Ok,Cancel", "Ok", "-" }));
}

TEST_F(EventPages, CheckBoxesAndIntervalFieldsFollowTheirRules)
{
    // Item 9 is not a daily event and has Sunday unticked. The first click therefore ticks "run
    // every day", the second unticks it and the third ticks it again, which is the state the
    // semaphore-only clicks start from.
    const TSetupRun run = RunWithDumps({},
        { "page 3", "pick CBEName 9", "click ChBERunDaily", "dump 1", "click ChBERunDaily", "dump 2",
            "click ChBERunDaily", "page 4", "click ChBERunOnSemOnly", "dump 3", "click ChBERunOnSemOnly", "dump 4",
            "pick RGERunEveryX 2", "dump 5", "pick RGERunEveryX 3", "keys EdXDay 2", "dump 6",
            // An event with no counter keeps the fields' enabled states: deleting a "0" selects its unit.
            "page 3", "pick CBEName 6", "page 4", "keys EdXDay", "dump 7", "page 3", "pick CBEName 8", "page 4",
            "click ChBESemPath", "dump 8" });
    TDump d = Dump(1);
    for (const char* day : kWeekdays) {
        EXPECT_TRUE(Checked(d, day)) << day;
        EXPECT_FALSE(Enabled(d, day)) << day;
    }
    EXPECT_FALSE(Enabled(d, "EdEDate"));
    EXPECT_FALSE(Enabled(d, "LEDate"));
    d = Dump(2);
    // Unticking unlocks the weekdays but does not bring back the earlier choice: Sunday, unticked
    // in the stored event, stays ticked.
    for (const char* day : kWeekdays) {
        EXPECT_TRUE(Checked(d, day)) << day;
        EXPECT_TRUE(Enabled(d, day)) << day;
    }
    d = Dump(3);
    // ChBERunDaily is disabled but keeps its tick, so it is still ticked when the semaphore-only
    // box is cleared again.
    EXPECT_FALSE(Enabled(d, "ChBERunDaily"));
    EXPECT_TRUE(Checked(d, "ChBERunDaily"));
    EXPECT_FALSE(Enabled(d, "EdETime"));
    EXPECT_EQ(Text(d, "GroupBox10"), "Event starts on semaphore only");
    d = Dump(4);
    EXPECT_EQ(Text(d, "GroupBox10"), "Event start");
    // Unticked again: the date field and the weekdays are enabled though "run every day" is ticked.
    EXPECT_TRUE(Checked(d, "ChBERunDaily"));
    EXPECT_TRUE(Enabled(d, "EdEDate"));
    EXPECT_TRUE(Enabled(d, "ChBEMo"));
    d = Dump(5);
    EXPECT_EQ(Index(d, "RGERunEveryX"), 2);
    EXPECT_TRUE(Enabled(d, "EdXHour"));
    // Picking a unit enables its field and moves the focus there. The number of the former unit is
    // not cleared by that pick: EdXMinute still holds 10, and reads 0 only in the next dump, after
    // another pick and a typed number.
    EXPECT_TRUE(Focus(d, "EdXHour"));
    for (const char* field : { "EdXMinute", "EdXDay", "EdXMonth" })
        EXPECT_FALSE(Enabled(d, field)) << field;
    EXPECT_EQ(Text(d, "EdXMinute"), "10");
    d = Dump(6);
    EXPECT_EQ(Index(d, "RGERunEveryX"), 3);
    EXPECT_EQ(Text(d, "EdXDay"), "2");
    EXPECT_EQ(Text(d, "EdXMinute"), "0");
    EXPECT_FALSE(Enabled(d, "EdXMinute"));
    d = Dump(7);
    EXPECT_EQ(Index(d, "RGERunEveryX"), 3);
    EXPECT_EQ(Text(d, "EdXDay"), "");
    d = Dump(8);
    EXPECT_FALSE(Checked(d, "ChBESemPath"));
    EXPECT_FALSE(Enabled(d, "ChBEDelSemAfterStart"));
    // Clearing the start semaphore's box disables the delete option without removing its tick.
    EXPECT_TRUE(Checked(d, "ChBEDelSemAfterStart"));
    EXPECT_EQ(run.Log.size(), 1u);
}

TEST_F(EventPages, LeavingTimeAndDateFieldsChecksThemOnce)
{
    // "keys" with no text after the field name empties the field. Five exits are refused, one for
    // each answer: "seven", "2/30/2024", "later", "25:00" and the empty EdEDoNotRunUntil. The
    // short forms "7" and "7:5" pass without a box and are left as typed.
    const TSetupRun run = RunWithDumps({ "Ok", "Ok", "Ok", "Ok", "Ok" },
        { "page 3", "pick CBEName 6", "keys EdETime 7", "focus EdEParams", "dump 1", "keys EdETime 7:5",
            "focus EdEParams", "dump 2", "keys EdETime seven", "focus EdEParams", "dump 3", "keys EdEDate 2/30/2024",
            "focus EdEParams", "dump 4",
            // Only the window losing its activation: no box; the next real exit gives one.
            "keys EdETime later", "hide", "focus EdEParams", "page 4", "click ChBEDoNotRun",
            "keys EdEDoNotRunFrom 25:00", "focus EdEDoNotRunUntil", "dump 5", "keys EdEDoNotRunFrom 21:30",
            "keys EdEDoNotRunUntil", "focus EdEDoNotRunFrom", "dump 6" });
    TDump d = Dump(1);
    EXPECT_EQ(Text(d, "EdETime"), "7") << "the daemon reads it as 7 o'clock";
    d = Dump(2);
    EXPECT_EQ(Text(d, "EdETime"), "7:5");
    d = Dump(3);
    // What a refused exit does: after the box the field holds midnight and has the focus again, so
    // the move to EdEParams is undone. The date and do-not-run fields below behave alike.
    EXPECT_EQ(Text(d, "EdETime"), "00:00:00");
    EXPECT_TRUE(Focus(d, "EdETime"));
    EXPECT_FALSE(Focus(d, "EdEParams"));
    d = Dump(4);
    EXPECT_EQ(Text(d, "EdEDate"), "12/31/0000");
    EXPECT_TRUE(Focus(d, "EdEDate"));
    d = Dump(5);
    EXPECT_EQ(Text(d, "EdEDoNotRunFrom"), "00:00:00");
    EXPECT_TRUE(Focus(d, "EdEDoNotRunFrom"));
    d = Dump(6);
    EXPECT_EQ(Text(d, "EdEDoNotRunUntil"), "00:00:00");
    EXPECT_TRUE(Focus(d, "EdEDoNotRunUntil"));

    ASSERT_EQ(run.Log.size(), 6u);
    // The example time is checked by its shape alone, since the test cannot know its value. The
    // date's example, two lines on, is compared with today's date.
    const std::regex example("'seven' is not a valid time\\. Example: \\d\\d:\\d\\d:\\d\\d");
    EXPECT_TRUE(std::regex_match(run.Log[1][2], example)) << run.Log[1][2];
    EXPECT_EQ(run.Log[1][5], "beep");
    EXPECT_EQ(run.Log[2], ErrorBox("'2/30/2024' is not a valid time. Example: " + Today()));
    // One box for "later", followed directly by the one for "25:00": the hide in between added
    // none. A second check of the same exit would also break the count of six.
    EXPECT_TRUE(run.Log[3][2].rfind("'later' is not a valid time. Example: ", 0) == 0) << run.Log[3][2];
    EXPECT_TRUE(run.Log[4][2].rfind("'25:00' is not a valid time. Example: ", 0) == 0) << run.Log[4][2];
    // An empty do-not-run time is refused, whereas an empty EdETime silently becomes midnight, as
    // the next test shows.
    EXPECT_TRUE(run.Log[5][2].rfind("'' is not a valid time. Example: ", 0) == 0) << run.Log[5][2];
}

TEST_F(EventPages, AnEmptyTimeFieldBecomesTimeZeroWithoutABox)
{
    const TSetupRun run = RunWithDumps({}, { "page 3", "keys EdETime", "focus EdEParams", "dump 1" });
    TDump d = Dump(1);
    EXPECT_EQ(Text(d, "EdETime"), "00:00:00");
    // The welcome box alone. No answer was supplied for a second one.
    EXPECT_EQ(run.Log.size(), 1u);
}

TEST_F(EventPages, TheFocusGivenBackIsNoExitOfTheFieldClicked)
{
    // After Defaults the do-not-run fields are empty; ticking the box enables them unchecked.
    const TSetupRun run = RunWithDumps({ "Ok", "Ok" },
        { "page 3", "click BEDefaults", "page 4", "click ChBEDoNotRun", "keys EdEDoNotRunUntil 6:00",
            "focus ChBEDoNotRun", "keys EdEDoNotRunUntil 99", "focus EdEDoNotRunFrom", "dump 1" });
    TDump d = Dump(1);
    EXPECT_TRUE(Focus(d, "EdEDoNotRunUntil"));
    EXPECT_EQ(Text(d, "EdEDoNotRunUntil"), "00:00:00");
    // EdEDoNotRunFrom was clicked while empty and lost the focus again when it went back to the
    // refused field. Had that counted as an exit, its empty text would have been refused too,
    // giving "00:00:00" here and a fourth line in the log.
    EXPECT_EQ(Text(d, "EdEDoNotRunFrom"), "");
    ASSERT_EQ(run.Log.size(), 3u);
    EXPECT_TRUE(run.Log[2][2].rfind("'99' is not a valid time. Example: ", 0) == 0) << run.Log[2][2];
}

TEST_F(EventPages, WildcardFindButtonsHelpAndDrops)
{
    // The answers in the order of use: the first BEProgram click gets the tool, the second is
    // cancelled, BESemPath gets "x*.sem", BEDenySemPath gets "deny2", and "Ok" closes the help box
    // of Button1.
    const TSetupRun run = RunWithDumps({ "File:/opt/bin/tool", "Cancel", "File:/tmp/x*.sem", "File:/tmp/deny2", "Ok" },
        { "page 3", "pick CBEName 8", "page 4", "keys EdESemPath /tmp/start.sem", "focus ChBESemDelay", "dump 1",
            "keys EdESemPath /tmp/start?.sem", "focus ChBESemDelay", "dump 2", "click ChBEDelSemAfterStart", "page 3",
            "click BEProgram", "click BEProgram", "page 4", "click BESemPath", "click ChBEDenySemPath",
            "click BEDenySemPath", "dump 3", "page 3", "click Button1", "drop EdEProgram file:///opt/tools/run.sh",
            "dump 4", "drop EdEProgram file:///opt/other.sh internal", "drop EdEParams file:///opt/other.sh",
            "dump 5" });
    TDump d = Dump(1);
    EXPECT_TRUE(Checked(d, "ChBEDelSemAfterStart"));
    d = Dump(2);
    // Leaving the field with "start?.sem" in it unticked the delete option, while "start.sem" had
    // left it alone. The box stays enabled, and the script ticks it again before the Find buttons
    // are tried.
    EXPECT_FALSE(Checked(d, "ChBEDelSemAfterStart"));
    EXPECT_TRUE(Enabled(d, "ChBEDelSemAfterStart"));
    d = Dump(3);
    // The path from the first click. The cancelled second dialog left it in place.
    EXPECT_EQ(Text(d, "EdEProgram"), "/opt/bin/tool");
    EXPECT_EQ(Text(d, "EdESemPath"), "/tmp/x*.sem");
    // A text from a Find button runs no wildcard rule.
    EXPECT_TRUE(Checked(d, "ChBEDelSemAfterStart"));
    EXPECT_EQ(Text(d, "EdEDenySemPath"), "/tmp/deny2");
    d = Dump(4);
    // A file URL dropped from outside arrives as a plain path. The next dump shows the two drops
    // that change nothing: one marked internal, and one on the parameters field.
    EXPECT_EQ(Text(d, "EdEProgram"), "/opt/tools/run.sh");
    d = Dump(5);
    EXPECT_EQ(Text(d, "EdEProgram"), "/opt/tools/run.sh");
    EXPECT_EQ(Text(d, "EdEParams"), "");

    ASSERT_EQ(run.Log.size(), 6u);
    EXPECT_EQ(run.Log[1][0], "file");
    EXPECT_EQ(run.Log[1][4], "File:/opt/bin/tool");
    EXPECT_EQ(run.Log[2][4], "Cancel");
    EXPECT_EQ(run.Log[5],
        std::vector<std::string>({ "information", "Information",
            "Unfortunately d&d onto the \"program\" field doesn't extract the object-ID of program objects yet. "
            "\\n\\rBut the scheduling of wps objects DO support this! If you want program objects, fill in its "
            "object-ID <xyz> as \"program\". How to get this...? Good question :-)",
            "Ok", "Ok", "-" }));
}

TEST_F(EventPages, NewRenameAndDeleteOnTheNameCombo)
{
    // "fresh" is the name typed for the new event, and the two "Yes" confirm the two deletions.
    // New is clicked with item 9 shown and its time just changed to 07:45:00, without a save.
    const TSetupRun run = RunWithDumps({ "Ok:fresh", "Yes", "Yes" },
        { "page 3", "pick CBEName 9", "keys EdETime 07:45:00", "click BENew", "dump 1", "keys CBEName renamed",
            "key CBEName Return", "dump 2", "pick CBEName 0", "pick CBEName 11", "dump 3", "pick CBEName 1",
            "click BEDelete", "dump 4", "pick CBEName 10", "click BEDelete", "dump 5" });
    TDump d = Dump(1);
    EXPECT_EQ(Items(d, "CBEName").size(), 12u);
    EXPECT_EQ(Items(d, "CBEName").back(), "fresh");
    EXPECT_EQ(Index(d, "CBEName"), 11);
    EXPECT_EQ(Text(d, "CBEName"), "fresh");
    EXPECT_TRUE(Focus(d, "CBEName"));
    EXPECT_EQ(Text(d, "EdEProgram"), "<program for event>");
    EXPECT_EQ(Text(d, "EdEParams"), "");
    // The new event starts from what the pages showed, including the unsaved time and the interval
    // in minutes. Program and parameters are not taken over: they get a placeholder and an empty
    // text.
    EXPECT_EQ(Text(d, "EdETime"), "07:45:00");
    EXPECT_EQ(Index(d, "RGERunEveryX"), 1);
    d = Dump(2);
    // Return in the name field renames the event in place. The count stays at twelve, so no event
    // was added.
    EXPECT_EQ(Items(d, "CBEName").size(), 12u);
    EXPECT_EQ(Items(d, "CBEName").back(), "renamed");
    d = Dump(3);
    // The script went to item 0 and back, so the new name and the copied settings were kept with
    // the event, not just on the pages.
    EXPECT_EQ(Text(d, "CBEName"), "renamed");
    EXPECT_EQ(Text(d, "EdEProgram"), "<program for event>");
    EXPECT_EQ(Text(d, "EdETime"), "07:45:00");
    d = Dump(4);
    EXPECT_EQ(Items(d, "CBEName").size(), 11u);
    // Deleting item 1 moves "minHour" up from 2 to 1. The selection stays at 1, and the pages must
    // now show the event that moved there: its interval is in hours, entry 2.
    EXPECT_EQ(Items(d, "CBEName")[1], "minHour");
    EXPECT_EQ(Index(d, "CBEName"), 1);
    EXPECT_EQ(Text(d, "CBEName"), "minHour");
    EXPECT_EQ(Index(d, "RGERunEveryX"), 2);
    d = Dump(5);
    EXPECT_EQ(Items(d, "CBEName").size(), 10u);
    // Item 10 was the last one, the renamed event, so no event moves into its place. The selection
    // drops to the new last item, the fixture's "big".
    EXPECT_EQ(Index(d, "CBEName"), 9);
    EXPECT_EQ(Text(d, "CBEName"), "big");
    ASSERT_EQ(run.Log.size(), 4u);
    EXPECT_EQ(run.Log[2],
        std::vector<std::string>({ "warning", "Warning", "Are you sure you want to delete\\n\\rto the current event?",
            "Yes,Cancel", "Yes", "-" }));
}

TEST_F(EventPages, NewAtNinetyNineEventsShowsAnErrorBox)
{
    std::string config = "[Events]\r\nNoOfEvents=99\r\n";
    for (int n = 1; n <= 99; ++n)
        config += "[Event " + std::to_string(n) + "]\r\nName=e" + std::to_string(n) + "\r\n";
    // Replaces the fixture copy from SetUp with 99 events named e1 to e99.
    WriteText(Work("velkodar.cfg"), config);
    const TSetupRun run = RunWithDumps({ "Ok" }, { "page 3", "click BENew", "dump 1" });
    TDump d = Dump(1);
    EXPECT_EQ(Items(d, "CBEName").size(), 99u);
    // Welcome and error, nothing else: the limit is checked before a name is asked for, as no
    // input box was logged.
    ASSERT_EQ(run.Log.size(), 2u);
    EXPECT_EQ(run.Log[1], ErrorBox("already have 99 events, the most there can be"));
}

} // namespace
