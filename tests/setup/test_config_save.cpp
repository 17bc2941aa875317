// Saving: what a new file holds, what stops a save before anything is written, the side files,
// and the hide's position write.
#include "config_support.h"

#include "Errors.h"
#include "IniFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace config_support;

// A working directory with a configuration of three events, each with a list file, and a kill
// file, all saved once.
struct TSaved {
    // Dir has to stay ahead of Setup: members are initialised in declaration order, and Setup's
    // initialiser reads Dir.
    TWorkDir Dir;
    TSetup Setup = SetupIn(Dir);
    TMainControls Controls;
    TMessages Messages;

    TSaved()
    {
        Controls.LBKill = { "a.exe" };
        // EventTable counts from 1 while CBEName counts from 0, so event n has its name at index n
        // - 1. Event 2 gets the single entry "01.01.2027 02:00:00", which lets a test tell from
        // the bytes whose list a file holds.
        for (int n = 1; n <= 3; ++n) {
            Setup.EventTable[n] = std::make_unique<TEvent>();
            Setup.EventTable[n]->Name = "event " + std::to_string(n);
            Setup.EventTable[n]->EDateTimeList = { "01.01.2027 0" + std::to_string(n) + ":00:00" };
            // The combo's names have to grow with the table, because the saved NoOfEvents follows
            // the number of names and not the number of records.
            Controls.CBEName.push_back("event " + std::to_string(n));
        }
        Save();
    }
    void Save() { SaveConfig(Setup, Controls, Messages.Sink()); }
    std::vector<std::string> Files() const
    {
        return { Dir.File("velkodar.cfg"), Dir.File("kill"), Dir.File("e1list.vkd"), Dir.File("e2list.vkd"),
            Dir.File("e3list.vkd") };
    }
    std::vector<TFileState> States() const
    {
        // The states stand in the order of Files(), so a vector taken before an action compares
        // file by file with one taken after it.
        std::vector<TFileState> states;
        for (const std::string& file : Files())
            states.push_back(StateOf(file));
        return states;
    }
};

TEST(CoreSaveConfig, NewFileHoldsTheDesignValuesInTheSetupOrder)
{
    TWorkDir dir;
    TSetup setup = SetupIn(dir);
    TMessages messages;
    SaveConfig(setup, TMainControls {}, messages.Sink());

    // The whole text is compared, so section order, key order, the CRLF ends and the blank line
    // after each header and each section are all fixed. A new key or a changed default has to be
    // entered here as well.
    const std::string expected = "[program]\r\n\r\n"
                                 "signtime=0\r\neditor=\r\nCheckConfig=True\r\n"
                                 "CfgReadSem=\r\nEndSem=\r\nLogPath=\r\nMissPath=\r\nPIDPath=\r\n\r\n"
                                 "[positions]\r\n\r\nmainleft=0\r\nmaintop=0\r\n\r\n"
                                 "[screen]\r\n\r\nTextColor=7\r\nInfoColor=14\r\nWarnColor=12\r\nBackColor=1\r\n"
                                 "SmallScreen=False\r\nLargeScreen=False\r\n\r\n"
                                 "[shutdown]\r\n\r\nShutdownKillListFile=kill\r\nShutdown=False\r\n"
                                 "KillProgram=\r\nKillParameter=\r\nShutdownProgram=\r\n\r\n"
                                 "[internet]\r\n\r\nEmailTo=\r\nEmailFrom=\r\nEmailPrg=sendomat.exe\r\n"
                                 "EmailPrgParam=-h -f$FILE\r\nEmailOnEnd=False\r\nEmailOnStart=False\r\n"
                                 "EmailOnTrap=False\r\nEmailLog=False\r\n\r\n"
                                 "[Events]\r\n\r\nNoOfEvents=0\r\n\r\n";
    EXPECT_EQ(ReadBytes(dir.File("velkodar.cfg")), expected);
    EXPECT_EQ(ReadBytes(dir.File("kill")), "") << "the kill file of a new configuration";
    EXPECT_TRUE(messages.Texts.empty());
}

TEST(CoreSaveConfig, SignTimeWritesZeroWhenUntickedAndConvertsWhenTicked)
{
    struct Case {
        bool Ticked;
        const char* Text;
        const char* Written;
    };
    // An unticked box writes 0 without converting the text, which is why "2h" is accepted there. A
    // ticked box converts: an empty text gives 0, leading zeros and outer blanks go, and "$1F" is
    // read as hexadecimal, 1 * 16 + 15 = 31.
    for (const Case& c : { Case { false, "5", "0" }, Case { false, "2h", "0" }, Case { true, "", "0" },
             Case { true, "007", "7" }, Case { true, " 12 ", "12" }, Case { true, "$1F", "31" } }) {
        TWorkDir dir;
        TSetup setup = SetupIn(dir);
        TMainControls controls;
        controls.ChbSignTime = c.Ticked;
        controls.EdSignTime = c.Text;
        TMessages messages;
        SaveConfig(setup, controls, messages.Sink());
        auto ini = TAsciiIniFile::FromText(ReadBytes(dir.File("velkodar.cfg")));
        // The default "?" tells a missing key from a written 0.
        EXPECT_EQ(ini.ReadString("program", "signtime", "?"), c.Written) << c.Ticked << " " << c.Text;
    }
}

TEST(CoreSaveConfig, SignTimeThatIsNoNumberWritesNothing)
{
    TSaved saved;
    const std::vector<TFileState> before = saved.States();
    // Only the sign time is wrong. The edits below it would change velkodar.cfg, e1list.vkd and
    // the kill file, so the unchanged states prove that the conversion fails before the first of
    // these files is written.
    saved.Controls.ChbSignTime = true;
    saved.Controls.EdSignTime = "2h";
    saved.Controls.EdEmailTo = "changed@example.org";
    saved.Setup.EventTable[1]->EDateTimeList.clear();
    saved.Controls.LBKill.clear();
    EXPECT_THROW(saved.Save(), EConvertError);
    EXPECT_EQ(saved.States(), before);
    EXPECT_TRUE(saved.Messages.Texts.empty());
}

// Each case puts a forbidden character or an over-long text where a save would write it.
TEST(CoreSaveConfig, RefusesLineBreaksCtrlZAndLongLinesWritingNothing)
{
    struct Case {
        const char* What;
        std::function<void(TSaved&)> Spoil;
    };
    // The two length cases are one character too long, as the key and the equals sign count too:
    // "LogPath=" has 8 characters and 8 + 248 = 256, "Parameters=" has 11 and 11 + 245 = 256. The
    // longest line accepted is 255. The break cases include texts that would otherwise read back
    // as an extra section or key.
    const std::vector<Case> cases = {
        { "LF in a global text", [](TSaved& s) { s.Controls.EdEmailPrg = "mail\n[Events]"; } },
        { "CR in the editor", [](TSaved& s) { s.Controls.CBEditor = "vi\r"; } },
        { "Ctrl-Z in a path", [](TSaved& s) { s.Controls.EdLogPath = "/var\x1a"; } },
        { "LF in the kill file name", [](TSaved& s) { s.Controls.EdShutdownKillListFile = "ki\nll"; } },
        { "LF in an event's program", [](TSaved& s) { s.Setup.EventTable[2]->Program = "/bin/x\nType=k"; } },
        { "CR in an event's name", [](TSaved& s) { s.Setup.EventTable[3]->Name = "a\rb"; } },
        { "LF in a kill list entry", [](TSaved& s) { s.Controls.LBKill.push_back("b.exe\nc.exe"); } },
        { "Ctrl-Z in a list entry", [](TSaved& s) { s.Setup.EventTable[1]->EDateTimeList.push_back("x\x1a"); } },
        { "LF in the working directory", [](TSaved& s) { s.Controls.EdCfgReadSem = s.Setup.WorkDir + "\n"; } },
        { "global line of 256", [](TSaved& s) { s.Controls.EdLogPath = std::string(248, 'p'); } },
        { "event line of 256", [](TSaved& s) { s.Setup.EventTable[2]->Parameters = std::string(245, 'p'); } },
    };
    for (const Case& c : cases) {
        // Every case starts from its own saved directory, so one spoiled value cannot cause the
        // exception expected of the next. The states are taken before the spoiling, which touches
        // memory only.
        TSaved saved;
        const std::vector<TFileState> before = saved.States();
        c.Spoil(saved);
        EXPECT_THROW(saved.Save(), EIniFileError) << c.What;
        EXPECT_EQ(saved.States(), before) << c.What;
    }
}

TEST(CoreSaveConfig, LongestLinesThatFitAreWritten)
{
    // The limit is 255 less the key and its equals sign: 255 - 8 = 247 for LogPath and 255 - 11 =
    // 244 for Parameters.
    EXPECT_EQ(FieldMaxLength("LogPath"), 247u);
    EXPECT_EQ(FieldMaxLength("Parameters"), 244u);
    TSaved saved;
    saved.Controls.EdLogPath = std::string(FieldMaxLength("LogPath"), 'p');
    saved.Setup.EventTable[2]->Parameters = std::string(FieldMaxLength("Parameters"), 'q');
    saved.Save();
    // A fresh setup and fresh controls do the reading, so the lengths checked below come from the
    // file and a reader that cut long lines would be noticed.
    TSetup setup = SetupIn(saved.Dir);
    TMainControls controls;
    TMessages messages;
    LoadConfig(setup, controls, messages.Sink());
    EXPECT_EQ(controls.EdLogPath, std::string(247, 'p')) << "read back whole";
    EXPECT_EQ(setup.EventTable[2]->Parameters, std::string(244, 'q'));
}

TEST(CoreSaveConfig, FieldTextRules)
{
    EXPECT_TRUE(HoldsLineBreak("a\nb"));
    EXPECT_TRUE(HoldsLineBreak("a\rb"));
    EXPECT_TRUE(HoldsLineBreak(std::string("a\x1a")));
    EXPECT_FALSE(HoldsLineBreak("a\tb c"));
    // CR, LF and Ctrl-Z are dropped without a blank in their place, so "a" and "b" close up, while
    // the tab stays.
    EXPECT_EQ(WithoutLineBreaks("a\r\nb\x1a\tc"), "ab\tc");
    EXPECT_EQ(TextToInt(""), 0);
    EXPECT_EQ(TextToInt(" -12 "), -12);
    EXPECT_THROW(TextToInt("2h"), EConvertError);
    // Eleven digits exceed a 32-bit integer, whose largest value is 2147483647. The text has to be
    // refused and not wrapped to some other number.
    EXPECT_THROW(TextToInt("99999999999"), EConvertError);
}

TEST(CoreSaveConfig, SideFilesComeBeforeTheConfiguration)
{
    TSaved saved;
    // The order here is the order of writing under test and differs from Files(): the
    // configuration comes last.
    const std::vector<std::string> files = { saved.Dir.File("kill"), saved.Dir.File("e1list.vkd"),
        saved.Dir.File("e2list.vkd"), saved.Dir.File("e3list.vkd"), saved.Dir.File("velkodar.cfg") };
    // Equal times are allowed, since files written in quick succession can get the same time
    // stamp. The check therefore catches a file written too early, but not every swap.
    for (std::size_t i = 1; i < files.size(); ++i)
        EXPECT_LE(StatFile(files[i - 1]).MTimeNs, StatFile(files[i]).MTimeNs) << files[i];
    EXPECT_EQ(ReadBytes(saved.Dir.File("e2list.vkd")), "01.01.2027 02:00:00\r\n");
    EXPECT_EQ(ReadBytes(saved.Dir.File("kill")), "a.exe\r\n");
}

TEST(CoreSaveConfig, SideFileThatCannotBeWrittenIsReportedAndTheSaveGoesOn)
{
    TSaved saved;
    // A directory under the file's name makes opening it for writing fail, and unlike removed
    // permissions it does so for a privileged user too.
    fs::remove(saved.Dir.File("e2list.vkd"));
    fs::create_directory(saved.Dir.File("e2list.vkd"));
    fs::create_directory(saved.Dir.File("killdir"));
    saved.Controls.EdShutdownKillListFile = "killdir";
    saved.Controls.EdEmailTo = "new@example.org";
    saved.Save();
    // The kill list is reported first, under the name as typed, while the event's list is reported
    // with its full path. "event event 2" is no slip: the message's own word is followed by the
    // event's name, "event 2".
    EXPECT_EQ(saved.Messages.Texts,
        std::vector<std::string>({ "cannot save kill list to file killdir",
            "cannot save datetime list of event event 2 to file " + saved.Dir.File("e2list.vkd") }));
    auto ini = TAsciiIniFile::FromText(ReadBytes(saved.Dir.File("velkodar.cfg")));
    // The new address, the unusable kill file name and event 3, which comes after the failing
    // event, all have to reach the configuration.
    EXPECT_EQ(ini.ReadString("internet", "EmailTo", ""), "new@example.org");
    EXPECT_EQ(ini.ReadString("shutdown", "ShutdownKillListFile", ""), "killdir");
    EXPECT_EQ(ini.ReadString("Event 3", "Name", ""), "event 3");
}

TEST(CoreSaveConfig, SaveWithoutChangesRewritesEverySideFileAndRemovesStaleTemporaries)
{
    TSaved saved;
    const std::vector<std::string> sideFiles = { saved.Dir.File("kill"), saved.Dir.File("e1list.vkd"),
        saved.Dir.File("e2list.vkd"), saved.Dir.File("e3list.vkd") };
    // Old time stamps, so that a rewrite shows however coarse the file system's clock is.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24);
    std::vector<std::string> bytes;
    for (const std::string& file : sideFiles) {
        fs::last_write_time(file, past);
        bytes.push_back(ReadBytes(file));
    }
    // What a save killed on its way left beside the files (no process has this id).
    const std::vector<std::string> stale = { saved.Dir.File("kill.tmp999999999-3"),
        saved.Dir.File("e2list.vkd.tmp999999999-0") };
    for (const std::string& file : stale)
        WriteBytes(file, "stale");
    saved.Save();
    for (std::size_t i = 0; i < sideFiles.size(); ++i) {
        EXPECT_GT(fs::last_write_time(sideFiles[i]), past) << sideFiles[i];
        EXPECT_EQ(ReadBytes(sideFiles[i]), bytes[i]) << sideFiles[i];
    }
    for (const std::string& file : stale)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(saved.Messages.Texts.empty());
}

// The boxes of failed side files come in the order of the writes, whichever step failed: the
// directories named like the kill file and event 1's list fail only at the rename, the read-only
// list of event 2 already before anything is renamed.
TEST(CoreSaveConfig, SideFileFailuresAreReportedInTheOrderOfTheWrites)
{
    TWorkDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    for (const char* name : { "kill", "e1list.vkd" }) {
        fs::create_directory(dir.File(name));
        fs::permissions(dir.File(name), fs::perms::all);
    }
    WriteBytes(dir.File("e2list.vkd"), "01.01.2027 01:00:00\r\n");
    fs::permissions(dir.File("e2list.vkd"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    TSetup setup = SetupIn(dir);
    TMainControls controls;
    for (int n = 1; n <= 2; ++n) {
        setup.EventTable[n] = std::make_unique<TEvent>();
        setup.EventTable[n]->Name = "event " + std::to_string(n);
        controls.CBEName.push_back("event " + std::to_string(n));
    }
    // As an ordinary user, who may not replace the read-only file (root may); the texts come
    // back one a line.
    const std::string texts = dir.File("texts");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(4);
        std::string lines;
        try {
            SaveConfig(setup, controls, [&](const std::string& text) { lines += text + "\n"; });
        } catch (...) {
            _exit(3);
        }
        _exit(WriteWholeFile(texts, lines) ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(texts),
        "cannot save kill list to file kill\n"
        "cannot save datetime list of event event 1 to file " +
            dir.File("e1list.vkd") +
            "\n"
            "cannot save datetime list of event event 2 to file " +
            dir.File("e2list.vkd") + "\n");
    EXPECT_EQ(ReadBytes(dir.File("e2list.vkd")), "01.01.2027 01:00:00\r\n");
    EXPECT_TRUE(fs::is_directory(dir.File("kill")));
    auto ini = TAsciiIniFile::FromText(ReadBytes(dir.File("velkodar.cfg")));
    EXPECT_EQ(ini.ReadString("Event 2", "Name", ""), "event 2");
}

TEST(CoreSaveConfig, EmptyKillFileNameIsReportedWithNothingAfterTheText)
{
    TSaved saved;
    saved.Controls.EdShutdownKillListFile = "";
    saved.Save();
    EXPECT_EQ(saved.Messages.Texts, std::vector<std::string>({ "cannot save kill list to file " }));
    auto ini = TAsciiIniFile::FromText(ReadBytes(saved.Dir.File("velkodar.cfg")));
    // The default "?" shows that the key is present with an empty value and has not been left out.
    EXPECT_EQ(ini.ReadString("shutdown", "ShutdownKillListFile", "?"), "");
}

TEST(CoreSaveEvents, DeletedEventLeavesTheHigherSectionAndFile)
{
    TSaved saved;
    const TFileState e3 = StateOf(saved.Dir.File("e3list.vkd"));
    // This imitates deleting event 2: record 3 moves down, slot 3 becomes null, and index 1, the
    // second name, leaves the combo. Table and names must change together, or the count and the
    // records no longer match.
    saved.Setup.EventTable[2] = std::move(saved.Setup.EventTable[3]);
    saved.Controls.CBEName.erase(saved.Controls.CBEName.begin() + 1);
    saved.Save();
    auto ini = TAsciiIniFile::FromText(ReadBytes(saved.Dir.File("velkodar.cfg")));
    EXPECT_EQ(ini.ReadInteger("Events", "NoOfEvents", -1), 2);
    EXPECT_EQ(ini.ReadString("Event 2", "Name", ""), "event 3");
    // The save writes sections 1 to 2 and leaves the old "Event 3" section and e3list.vkd as they
    // were. NoOfEvents is what tells how many sections count.
    EXPECT_EQ(ini.ReadString("Event 3", "Name", ""), "event 3");
    EXPECT_EQ(ReadBytes(saved.Dir.File("e2list.vkd")), "01.01.2027 03:00:00\r\n");
    EXPECT_EQ(StateOf(saved.Dir.File("e3list.vkd")), e3);
}

TEST(CoreSaveEvents, PositionWithoutRecordIsPassedOver)
{
    TWorkDir dir;
    TSetup setup = SetupIn(dir);
    TMainControls controls;
    // Two names but one record: slot 2 stays null, and a save that used every counted position
    // without testing it would dereference that null pointer.
    controls.CBEName = { "one", "two" };
    setup.EventTable[1] = std::make_unique<TEvent>();
    TMessages messages;
    SaveConfig(setup, controls, messages.Sink());
    auto ini = TAsciiIniFile::FromText(ReadBytes(dir.File("velkodar.cfg")));
    EXPECT_EQ(ini.ReadInteger("Events", "NoOfEvents", -1), 2);
    std::vector<std::string> keys;
    ini.ReadSection("Event 2", keys);
    EXPECT_TRUE(keys.empty());
    // Event 1 has an empty list and still gets its file, so the missing e2list.vkd is due to the
    // missing record and not to an empty list.
    EXPECT_TRUE(fs::exists(dir.File("e1list.vkd")));
    EXPECT_FALSE(fs::exists(dir.File("e2list.vkd")));
}

TEST(CoreWritePosition, WritesOnlyWhenThePositionChanged)
{
    TSaved saved;
    const TFileState before = StateOf(saved.Dir.File("velkodar.cfg"));
    // The position saved by TSaved is 0, 0, so this call has nothing to change and returns false.
    EXPECT_FALSE(WritePosition(saved.Setup, 0, 0));
    EXPECT_EQ(StateOf(saved.Dir.File("velkodar.cfg")), before) << "a hide without a move writes nothing";

    EXPECT_TRUE(WritePosition(saved.Setup, 40, 50));
    std::string expected = before.Bytes;
    // The lengths 10 and 9 cover the key, the equals sign and the old 0, so "mainleft=0" becomes
    // "mainleft=40" and every other byte of the expected text is kept.
    expected.replace(expected.find("mainleft=0"), 10, "mainleft=40");
    expected.replace(expected.find("maintop=0"), 9, "maintop=50");
    EXPECT_EQ(ReadBytes(saved.Dir.File("velkodar.cfg")), expected) << "only the two keys change";
    // A successful write also updates the position held in the setup. Without that, the repeated
    // call below would write again.
    EXPECT_EQ(saved.Setup.MainLeft, 40);
    EXPECT_EQ(saved.Setup.MainTop, 50);

    const TFileState moved = StateOf(saved.Dir.File("velkodar.cfg"));
    EXPECT_FALSE(WritePosition(saved.Setup, 40, 50));
    EXPECT_EQ(StateOf(saved.Dir.File("velkodar.cfg")), moved);
}

TEST(CoreWritePosition, HideWithoutFileCreatesOnlyThePositions)
{
    TWorkDir dir;
    TSetup setup = SetupIn(dir);
    // The position 3, 4 differs from the initial 0, 0 and forces a write. The new file gets the
    // one section and none of the defaults that a full save would add.
    EXPECT_TRUE(WritePosition(setup, 3, 4));
    EXPECT_EQ(ReadBytes(dir.File("velkodar.cfg")), "[positions]\r\n\r\nmainleft=3\r\nmaintop=4\r\n\r\n");
}

TEST(CoreWritePosition, FailedWriteIsTriedAgainAtTheNextHide)
{
    TWorkDir dir;
    // The directory takes the configuration's name, so the write has to fail.
    fs::create_directory(dir.File("velkodar.cfg"));
    TSetup setup = SetupIn(dir);
    EXPECT_THROW(WritePosition(setup, 7, 8), EIniFileError);
    // The setup may take over the new position only after the write has succeeded. If it did so
    // earlier, 7, 8 would count as unchanged here and the move would be lost.
    EXPECT_TRUE(PositionChanged(setup, 7, 8));
}

} // namespace
