// Loading: the setup's own defaults and readings, the kill list, the events and the selection.
#include "config_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace config_support;

// The sink keeps the address of Messages, so the object must stay in place while a load can still
// report.
struct TLoaded {
    TSetup Setup;
    TMainControls Controls;
    TMessages Messages;
};

// Loads the configuration text in a fresh working directory.
void LoadText(const TWorkDir& dir, const std::string& text, TLoaded& out)
{
    WriteBytes(dir.File("velkodar.cfg"), text);
    // Only the setup is replaced. Controls and Messages stay as the caller left them, so a test
    // can preset a control and see whether the load changes it.
    out.Setup = SetupIn(dir);
    LoadConfig(out.Setup, out.Controls, out.Messages.Sink());
}

TEST(CoreLoadConfig, MissingFileGivesTheSetupDefaultsAndLeavesNoFile)
{
    TWorkDir dir;
    TLoaded l;
    l.Setup = SetupIn(dir);
    // Preset to tell a kept list from a cleared one, as there is no kill file to read.
    l.Controls.LBKill = { "old.exe" };
    LoadConfig(l.Setup, l.Controls, l.Messages.Sink());

    const TMainControls& c = l.Controls;
    EXPECT_TRUE(c.ChBCheckConfig) << "the daemon's default";
    EXPECT_FALSE(c.ChbSignTime);
    EXPECT_EQ(c.EdSignTime, "0");
    EXPECT_EQ(c.CBEditor, "tedit.exe");
    // Compared as one list, so a failure shows all four colour indexes together.
    EXPECT_EQ(std::vector<int>({ c.CBTextColor, c.CBInfoColor, c.CBWarnColor, c.CBBackColor }),
        std::vector<int>({ 7, 14, 12, 1 }));
    EXPECT_FALSE(c.ChBSpecScreen || c.RBScreenS || c.RBScreenL);
    // The paths come from WorkDir, whereas the kill list's name stays relative and is found
    // through the current directory.
    EXPECT_EQ(c.EdCfgReadSem, dir.Path() + "/read_now");
    EXPECT_EQ(c.EdEndSem, "");
    EXPECT_EQ(c.EdLogPath, dir.Path());
    EXPECT_EQ(c.EdMissPath, dir.Path());
    EXPECT_EQ(c.EdPIDPath, dir.Path());
    EXPECT_EQ(c.EdShutdownKillListFile, "kill");
    EXPECT_EQ(c.EdKillPrg, "kill.exe");
    EXPECT_EQ(c.EdShutdownPrg, "shutdown.exe");
    EXPECT_EQ(c.EdEmailPrg, "sendomat.exe");
    EXPECT_EQ(c.EdEmailPrgParam, "-h -f$FILE");
    EXPECT_TRUE(c.CBEName.empty());
    EXPECT_EQ(l.Setup.CurrentEvent, 0);
    // Only the kill list is reported; the configuration's absence is not.
    EXPECT_EQ(l.Messages.Texts, std::vector<std::string>({ "cannot load kill list from file kill" }));
    EXPECT_EQ(c.LBKill, std::vector<std::string>({ "old.exe" })) << "kept when the kill file cannot be opened";
    EXPECT_FALSE(fs::exists(dir.File("velkodar.cfg")));
}

TEST(CoreLoadConfig, SignTimeIsTickedExactlyWhenAboveZero)
{
    struct Case {
        const char* Value;
        bool Ticked;
        const char* Text;
    };
    // "$0A" is hexadecimal and shows as 10, and text that is not wholly a number, such as "2h",
    // reads as 0. A negative value keeps its text but leaves the box clear.
    for (const Case& c : { Case { "5", true, "5" }, Case { "0", false, "0" }, Case { "-3", false, "-3" },
             Case { "$0A", true, "10" }, Case { "", false, "0" }, Case { "2h", false, "0" } }) {
        TWorkDir dir;
        TLoaded l;
        // Starts from the opposite state, so the load has to set the box as well as clear it.
        l.Controls.ChbSignTime = !c.Ticked;
        LoadText(dir, std::string("[program]\r\nsigntime=") + c.Value + "\r\n", l);
        EXPECT_EQ(l.Controls.ChbSignTime, c.Ticked) << c.Value;
        EXPECT_EQ(l.Controls.EdSignTime, c.Text) << c.Value;
    }
}

TEST(CoreLoadConfig, ScreenModeIsOneRadioGroup)
{
    struct Case {
        const char* Small;
        const char* Large;
        bool ScreenBoxTicked, SmallTicked, LargeTicked;
    };
    // Only "true" counts, in any letter case; "yes" and "1" read as false. When both keys are true
    // the large screen wins, and the box above the two buttons is ticked as soon as one of them
    // is.
    for (const Case& c : { Case { "True", "True", true, false, true }, Case { "true", "false", true, true, false },
             Case { "false", "yes", false, false, false }, Case { "1", "False", false, false, false } }) {
        TWorkDir dir;
        TLoaded l;
        LoadText(dir, std::string("[screen]\r\nSmallScreen=") + c.Small + "\r\nLargeScreen=" + c.Large + "\r\n", l);
        EXPECT_EQ(l.Controls.ChBSpecScreen, c.ScreenBoxTicked) << c.Small << c.Large;
        EXPECT_EQ(l.Controls.RBScreenS, c.SmallTicked) << c.Small << c.Large;
        EXPECT_EQ(l.Controls.RBScreenL, c.LargeTicked) << c.Small << c.Large;
    }
}

TEST(CoreLoadConfig, KillListShowsEachLineOnceInByteOrder)
{
    TWorkDir dir;
    // Mixes the three line ends CR LF, LF and CR, which gives four lines with zz.exe twice. Upper
    // case sorts first in byte order: A is 0x41, b is 0x62.
    WriteBytes(dir.File("progs"), "zz.exe\r\nA.EXE\nzz.exe\rb.exe\r\n");
    TLoaded l;
    l.Controls.LBKill = { "old.exe" };
    LoadText(dir, "[shutdown]\r\nShutdownKillListFile=progs\r\n", l);
    // old.exe is gone, because a kill file that can be opened replaces the list.
    EXPECT_EQ(l.Controls.LBKill, std::vector<std::string>({ "A.EXE", "b.exe", "zz.exe" }));
    EXPECT_TRUE(l.Messages.Texts.empty());
}

TEST(CoreLoadConfig, UnreadableFileIsReportedAndLeavesTheRecord)
{
    TWorkDir dir;
    // A directory with the file's name exists but cannot be read as a file, even by root, for whom
    // a file without read permission would still open.
    fs::create_directory(dir.File("velkodar.cfg"));
    TLoaded l;
    l.Setup = SetupIn(dir);
    l.Controls.CBEditor = "before";
    l.Controls.ChBCheckConfig = false;
    LoadConfig(l.Setup, l.Controls, l.Messages.Sink());
    EXPECT_EQ(l.Messages.Texts, std::vector<std::string>({ "Cannot read cfg file velkodar.cfg" }));
    EXPECT_EQ(l.Controls.CBEditor, "before");
    EXPECT_FALSE(l.Controls.ChBCheckConfig);
    // Differs from a missing file, where the defaults are loaded and CurrentEvent becomes 0.
    EXPECT_EQ(l.Setup.CurrentEvent, -1);
}

TEST(CoreLoadEvents, CountIsReadAsTheDaemonReadsIt)
{
    struct Case {
        const char* Value;
        std::size_t Count;
    };
    // "$63" is hexadecimal for 99. A count above the limit such as 150 is cut to 99, but
    // 99999999999 does not fit a 32-bit integer and counts as unreadable, so it gives 0 and not
    // the limit.
    for (const Case& c : { Case { "3", 3 }, Case { "$63", 99 }, Case { "+$02", 2 }, Case { "150", 99 },
             Case { "-3", 0 }, Case { "", 0 }, Case { "two", 0 }, Case { "99999999999", 0 } }) {
        TWorkDir dir;
        TLoaded l;
        LoadText(dir, std::string("[Events]\r\nNoOfEvents=") + c.Value + "\r\n", l);
        EXPECT_EQ(l.Controls.CBEName.size(), c.Count) << c.Value;
        // Slots are numbered from 1. Those up to the count hold a record and the rest are null.
        for (int n = 1; n <= MaxEvents; ++n)
            EXPECT_EQ(l.Setup.EventTable[n] != nullptr, static_cast<std::size_t>(n) <= c.Count) << c.Value << n;
    }
}

TEST(CoreLoadEvents, EventKeysTakeTheSetupDefaultsAndLimits)
{
    TWorkDir dir;
    WriteBytes(dir.File("e1list.vkd"), "01.02.2027 10:00:00\r\n01.01.2027 09:00:00\r\n");
    TLoaded l;
    LoadText(dir,
        "[Events]\r\nNoOfEvents=2\r\n[Event 1]\r\nName=" + std::string(40, 'n') +
            "\r\nType=wx\r\nTime=noon\r\nDoNotRunFrom=22:00:00\r\nDate=24.12.2026\r\nRunSemOnly=True\r\n",
        l);
    const TEvent& e1 = *l.Setup.EventTable[1];
    EXPECT_EQ(e1.Name, std::string(30, 'n'));
    EXPECT_EQ(l.Controls.CBEName[0], std::string(30, 'n'));
    EXPECT_EQ(e1.Type, "w");
    EXPECT_EQ(e1.ETime, 0.0L) << "an unreadable time is not set";
    EXPECT_EQ(SetupTimeText(e1.DoNotRunFrom), "22:00:00");
    EXPECT_EQ(SetupDateText(e1.EDate), "24.12.2026");
    EXPECT_TRUE(e1.RunSemOnly);
    EXPECT_EQ(e1.EDateTimeList, std::vector<std::string>({ "01.02.2027 10:00:00", "01.01.2027 09:00:00" }))
        << "file order";

    // A count above the sections: the event gets every load default.
    const TEvent& e2 = *l.Setup.EventTable[2];
    EXPECT_EQ(e2.Name, "default") << "the daemon's name for it";
    EXPECT_EQ(e2.Type, "f");
    EXPECT_FALSE(e2.RunDaily);
    EXPECT_FALSE(e2.RunSemOnly);
    EXPECT_TRUE(e2.Log);
    for (int day = 1; day <= 7; ++day)
        EXPECT_TRUE(e2.RunOnDays[day]);
    EXPECT_EQ(SetupDateText(e2.EDate), "30.12.1899") << "the daemon's day 0";
    EXPECT_TRUE(e2.EDateTimeList.empty());
}

TEST(CoreLoadEvents, CountersAreNormalisedAndKeepTheDaemonRange)
{
    struct Case {
        int Min, Hour, Day, Mon;
        int WantDay, WantMon;
    };
    // A minute interval clears day and month, so 5/0/2/1 keeps only the 5, and a day interval
    // without minutes clears the month. Minutes and hours may stand together, as in 5/3. 70000 is
    // above the 16-bit range and must come through whole. With -1 minutes, day and month both stay
    // as read.
    for (const Case& c : { Case { 5, 0, 2, 1, 0, 0 }, Case { 0, 0, 2, 1, 2, 0 }, Case { 5, 3, 0, 0, 0, 0 },
             Case { 0, 0, 70000, 0, 70000, 0 }, Case { -1, 0, 2, 1, 2, 1 } }) {
        TWorkDir dir;
        TLoaded l;
        LoadText(dir,
            "[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nRunEveryXMin=" + std::to_string(c.Min) +
                "\r\nRunEveryXHour=" + std::to_string(c.Hour) + "\r\nRunEveryXDay=" + std::to_string(c.Day) +
                "\r\nRunEveryXMon=" + std::to_string(c.Mon) + "\r\n",
            l);
        const TEvent& e = *l.Setup.EventTable[1];
        EXPECT_EQ(e.RunEveryXMin, c.Min);
        EXPECT_EQ(e.RunEveryXHour, c.Hour);
        EXPECT_EQ(e.RunEveryXDay, c.WantDay) << c.Min << "/" << c.Day << "/" << c.Mon;
        EXPECT_EQ(e.RunEveryXMon, c.WantMon) << c.Min << "/" << c.Day << "/" << c.Mon;
    }
}

TEST(CoreLoadEvents, SelectionStaysWhenStillInTheList)
{
    struct Case {
        int Before;
        int Count;
        int After;
    };
    // Before and After are list indexes from 0. Index 2 is past the end of two events and falls
    // back to the first; without events nothing is selected and the index is -1.
    for (const Case& c : { Case { 2, 2, 0 }, Case { 1, 2, 1 }, Case { -1, 3, 0 }, Case { 0, 0, -1 } }) {
        TWorkDir dir;
        TLoaded l;
        l.Controls.CBENameIndex = c.Before;
        LoadText(dir, "[Events]\r\nNoOfEvents=" + std::to_string(c.Count) + "\r\n", l);
        EXPECT_EQ(l.Controls.CBENameIndex, c.After) << c.Before << " of " << c.Count;
        // Event numbers start at 1, so an index of -1 becomes event 0, meaning none.
        EXPECT_EQ(l.Setup.CurrentEvent, c.After + 1) << c.Before << " of " << c.Count;
    }
}

TEST(CoreLoadEvents, ReloadDropsTheRecordsOfBefore)
{
    TWorkDir dir;
    TLoaded l;
    LoadText(dir, "[Events]\r\nNoOfEvents=3\r\n[Event 1]\r\nName=a\r\n[Event 2]\r\nName=a\r\n", l);
    EXPECT_EQ(l.Controls.CBEName, std::vector<std::string>({ "a", "a", "default" })) << "repeated names stay";
    WriteBytes(dir.File("velkodar.cfg"), "[Events]\r\nNoOfEvents=1\r\n");
    LoadConfig(l.Setup, l.Controls, l.Messages.Sink());
    EXPECT_EQ(l.Controls.CBEName.size(), 1u);
    EXPECT_NE(l.Setup.EventTable[1], nullptr);
    EXPECT_EQ(l.Setup.EventTable[2], nullptr);
    EXPECT_EQ(l.Setup.EventTable[3], nullptr);
}

TEST(CoreLoadConfig, PositionIsReadAndRemembered)
{
    TWorkDir dir;
    TLoaded l;
    LoadText(dir, "[positions]\r\nmainleft=12\r\nmaintop=34\r\n", l);
    EXPECT_EQ(l.Setup.MainLeft, 12);
    EXPECT_EQ(l.Setup.MainTop, 34);
    // Compares with the position remembered by the load, and a change in one of the two
    // coordinates is enough.
    EXPECT_FALSE(PositionChanged(l.Setup, 12, 34));
    EXPECT_TRUE(PositionChanged(l.Setup, 12, 35));
}

} // namespace
