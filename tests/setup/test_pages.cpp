// The global pages and the button bar on the real program: the kill list dialog, the change of
// configuration file, the mail program's Find, the page buttons, and Load, Save and Quit.
#include "support_vkdsetup.h"

#include <filesystem>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

// Laid out as the store writes it; the shutdown feature is on, so the kill list is usable.
const char* const kConfig = "[program]\r\n\r\nsigntime=3\r\neditor=tedit.exe\r\nCheckConfig=True\r\n\r\n"
                            "[shutdown]\r\n\r\nShutdownKillListFile=kill\r\nShutdown=True\r\n\r\n"
                            "[internet]\r\n\r\nEmailTo=a@b\r\n\r\n"
                            "[Events]\r\n\r\nNoOfEvents=1\r\n\r\n"
                            "[Event 1]\r\n\r\nName=backup\r\n\r\n";
const char* const kKill = "m.exe\r\n";
const char* const kList = "01/02/2027 10:00:00\r\n";

// Runs the program on a small set of known files and checks which of them a button changes. SetUp
// writes and back-dates the files, a test passes dialog answers and steps to Run, and the results
// come from the control dumps, the dialog log and the files left in the work directory. An answer
// is used up by each dialog that opens, so an extra or missing dialog shifts all later answers.
class Pages : public SetupProgram {
protected:
    void SetUp() override
    {
        SetupProgram::SetUp();
        WriteText(Work("velkodar.cfg"), kConfig);
        WriteText(Work("kill"), kKill);
        WriteText(Work("e1list.vkd"), kList);
        // Old time stamps, so that any rewrite shows.
        for (const char* name : { "velkodar.cfg", "kill", "e1list.vkd" }) {
            fs::last_write_time(Work(name), fs::file_time_type::clock::now() - std::chrono::hours(1));
            // The stamp is read back and not kept as computed, because a file system may store
            // times more coarsely.
            stamps_[name] = fs::last_write_time(Work(name));
        }
    }
    // The files as SetUp wrote them, bytes and time stamps.
    void ExpectUntouched()
    {
        EXPECT_EQ(ReadText(Work("velkodar.cfg")), kConfig);
        EXPECT_EQ(ReadText(Work("kill")), kKill);
        EXPECT_EQ(ReadText(Work("e1list.vkd")), kList);
        // Equal bytes are not enough: a save that writes the same content again is caught by its
        // new time stamp.
        for (const auto& [name, stamp] : stamps_)
            EXPECT_EQ(fs::last_write_time(Work(name)), stamp) << name;
    }
    // The log's lines of one kind.
    static std::vector<std::vector<std::string>> OfKind(const TSetupRun& run, const std::string& kind)
    {
        std::vector<std::vector<std::string>> lines;
        // The first field of a log line is its kind. The order of the log is kept, so index 0 is
        // the first dialog of that kind.
        for (const auto& line : run.Log)
            if (!line.empty() && line[0] == kind)
                lines.push_back(line);
        return lines;
    }
    std::map<std::string, fs::file_time_type> stamps_;
};

TEST_F(Pages, KillListTakesExactlyTheNamesTheDaemonActsOn)
{
    // The first click on BKillDelete has no selection and uses no answer. Seven adds follow:
    // "x.com" and the empty name each take a second answer, "Ok", for their error, while the
    // duplicate a.exe and the Cancel take one. The last "Yes" confirms the save.
    const TSetupRun run = Run(
        { "Ok", "Ok:a.exe", "Ok:X.EXE", "Ok:x.com", "Ok", "Ok:", "Ok", "Ok:a.exe", "Cancel", "Ok:tool.exe.bak", "Yes" },
        { "page 1", "click BKillDelete", "click BKillAdd", "click BKillAdd", "click BKillAdd", "click BKillAdd",
            "click BKillAdd", "click BKillAdd", "click BKillAdd", "dump " + Out("added"), "click BSave",
            "pick LBKill 0", "click BKillDelete", "dump " + Out("deleted"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("skipped"), std::string::npos) << run.Stderr;
    const auto inputs = OfKind(run, "input");
    ASSERT_EQ(inputs.size(), 7u);
    // The fields are kind, title, text, buttons, answer, beep ("-" for none) and, for an input,
    // the suggested text.
    EXPECT_EQ(inputs[0],
        (std::vector<std::string> { "input", "A program to kill", "filename of program to kill (without path!).",
            "Ok,Cancel", "Ok:a.exe", "-", "something.exe" }));
    // "x.com" and "" are refused; the duplicate and the Cancel change nothing and say nothing.
    const auto errors = OfKind(run, "error");
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& error : errors) {
        EXPECT_EQ(error[2], "you have not specified an exe filename.");
        EXPECT_EQ(error[5], "beep");
    }
    const auto added = ReadDump(Out("added"));
    // Sorting goes by character code, so "X.EXE" stands before "a.exe". "tool.exe.bak" is accepted
    // although it does not end in ".exe".
    const QStringList expected { "X.EXE", "a.exe", "m.exe", "tool.exe.bak" };
    EXPECT_EQ(added.at("FMain.LBKill")["items"].toVariant().toStringList(), expected);
    // The save came before the delete, so the file still holds X.EXE: deleting changes the list on
    // the page but not the file.
    EXPECT_EQ(ReadText(Work("kill")), "X.EXE\r\na.exe\r\nm.exe\r\ntool.exe.bak\r\n");
    const auto deleted = ReadDump(Out("deleted"));
    EXPECT_EQ(deleted.at("FMain.LBKill")["items"].toVariant().toStringList(), expected.mid(1));
}

TEST_F(Pages, ShutdownBoxEnablesItsControlsButNotTheKillFileField)
{
    // The configuration has Shutdown=True, so the first click switches the feature off and the
    // second switches it on again.
    const TSetupRun run = Run({ "Ok" },
        { "page 1", "click ChBShutdown", "dump " + Out("off"), "click ChBShutdown", "dump " + Out("on"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    const auto off = ReadDump(Out("off"));
    const auto on = ReadDump(Out("on"));
    for (const char* name : { "EdKillPrg", "EdKillPrgParam", "EdShutdownPrg", "LBKill", "BKillAdd", "BKillDelete",
             "LKillPrg", "LKillPrgParam", "LShutdownPrg", "LKillList" }) {
        EXPECT_FALSE(off.at(std::string("FMain.") + name)["enabled"].toBool()) << name;
        EXPECT_TRUE(on.at(std::string("FMain.") + name)["enabled"].toBool()) << name;
    }
    // This field stays usable even with the feature off.
    EXPECT_TRUE(off.at("FMain.EdShutdownKillListFile")["enabled"].toBool());
}

TEST_F(Pages, PageButtonsStopAtTheFirstAndLastPage)
{
    // BPrev on page 0 stays there. Four BNext clicks reach page 4 and a fifth changes nothing; the
    // BPrev after it must give 3, which shows that the extra click was not counted behind the
    // scenes.
    const TSetupRun run = Run({ "Ok" },
        { "click BPrev", "dump " + Out("0"), "click BNext", "dump " + Out("1"), "click BNext", "click BNext",
            "click BNext", "dump " + Out("4"), "click BNext", "dump " + Out("4b"), "click BPrev", "dump " + Out("3"),
            "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    for (const auto& [dump, page] :
        std::vector<std::pair<std::string, int>> { { "0", 0 }, { "1", 1 }, { "4", 4 }, { "4b", 4 }, { "3", 3 } })
        EXPECT_EQ(ReadDump(Out(dump)).at("FMain.TBN")["index"].toInt(), page) << dump;
}

TEST_F(Pages, SignTimeThatIsNoNumberWritesNothingAndQuitGoesOn)
{
    // After the start's "Ok", the Save and the Quit each use a "Yes" for their question and an
    // "Ok" for the error about "2h".
    const TSetupRun run = Run({ "Ok", "Yes", "Ok", "Yes", "Ok" },
        { "keys EdSignTime 2h", "click BSave", "click BQuit", "dump " + Out("dump"), "close" });
    // The program went on after the Quit: the dump was written and the close ended it.
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(Exists(Out("dump")));
    const auto errors = OfKind(run, "error");
    ASSERT_EQ(errors.size(), 2u); // one for the Save, one for the Quit
    for (const auto& error : errors)
        EXPECT_NE(error[2].find("2h"), std::string::npos) << LogLine(error);
    ExpectUntouched();
    // A failed save must not leave a partly written file under a temporary name either.
    for (const auto& entry : fs::directory_iterator(Work()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A save past the file-size limit: the write fails with the error box, the program goes on with
// the edits, and the old file stays whole.
TEST_F(Pages, SavePastTheFileSizeLimitShowsTheErrorAndKeepsTheEdits)
{
    // Long values make the file far larger than the limit, the log and the dump far smaller.
    std::string config = std::string(kConfig) + "[long]\r\n\r\n";
    for (int k = 0; k < 1000; ++k)
        config += "k" + std::to_string(k) + "=" + std::string(240, 'x') + "\r\n";
    WriteText(Work("velkodar.cfg"), config);
    const std::string before = ReadText(Work("velkodar.cfg"));
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 128 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TSetupRun run =
        Run({ "Ok", "Yes", "Ok" }, { "keys CBEditor myeditor", "click BSave", "dump " + Out("dump"), "close" });
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(run.ExitCode, 0) << "not ended by SIGXFSZ: " << run.Stderr;
    const auto errors = OfKind(run, "error");
    ASSERT_EQ(errors.size(), 1u) << run.Stderr;
    EXPECT_EQ(ReadText(Work("velkodar.cfg")), before);
    EXPECT_EQ(ReadDump(Out("dump")).at("FMain.CBEditor")["text"].toString(), "myeditor");
}

TEST_F(Pages, SaveAskedAndLoadRereads)
{
    // The answers after the start are "No" to the save, "No" to the first load and "Yes" to the
    // second.
    const TSetupRun run = Run({ "Ok", "No", "No", "Yes" },
        { "page 2", "keys EdEmailTo one@x", "click BSave", "keys EdEmailTo two@x", "click BLoad", "dump " + Out("kept"),
            "click BLoad", "dump " + Out("reread"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    ASSERT_EQ(run.Log.size(), 4u);
    // The log writes the line break in a message as the visible characters \n\r, hence the doubled
    // backslashes.
    EXPECT_EQ(run.Log[1][2], "This saves all changes to the actual config file.\\n\\rThere's no undo for that, okay?");
    EXPECT_EQ(run.Log[1][3], "Yes,No");
    EXPECT_EQ(run.Log[2][0], "information");
    EXPECT_EQ(run.Log[2][2], "Reread the actual config and loose all changed made?");
    ExpectUntouched();
    // Declining the load keeps what was typed; accepting it brings back the file's a@b, since the
    // save was declined too.
    EXPECT_EQ(ReadDump(Out("kept")).at("FMain.EdEmailTo")["text"].toString(), "two@x");
    EXPECT_EQ(ReadDump(Out("reread")).at("FMain.EdEmailTo")["text"].toString(), "a@b");
}

TEST_F(Pages, QuitAsksAndSavesOnYes)
{
    const struct {
        std::string Answer;
        // Ends tells whether BQuit closed the program. It is seen from the dump "after", which is
        // written just when the steps go on past the Quit.
        bool Ends;
        bool Saves;
    } cases[] = {
        { "Cancel", false, false },
        { "Close", false, false },
        { "No", true, false },
        { "Yes", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        // Each case starts from the same configuration, whatever the case before it saved.
        WriteText(Work("velkodar.cfg"), kConfig);
        const TSetupRun run = Run(
            { "Ok", c.Answer }, { "page 2", "keys EdEmailTo quit@x", "click BQuit", "dump " + Out("after"), "close" });
        EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
        ASSERT_GE(run.Log.size(), 2u);
        EXPECT_EQ(run.Log[1][2], "Should I save all changes?");
        EXPECT_EQ(run.Log[1][3], "Yes,No,Cancel");
        EXPECT_EQ(Exists(Out("after")), !c.Ends);
        // A dump left from an earlier case would make the next Exists check pass or fail wrongly.
        fs::remove(Out("after"));
        EXPECT_EQ(ReadText(Work("velkodar.cfg")).find("EmailTo=quit@x") != std::string::npos, c.Saves);
    }
}

TEST_F(Pages, ChangeAfterTheMailFindCreatesExactlyTheTypedName)
{
    WriteText(Work("mailer"), "");
    const TSetupRun run = Run({ "Ok", "File:" + Work("mailer"), "File:" + Work("myconf"), "Yes" },
        { "page 2", "click BFindEmailPrg", "page 0", "click BChangeConfigFile", "dump " + Out("dump"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    const auto files = OfKind(run, "file");
    ASSERT_EQ(files.size(), 2u);
    // The program patterns filter the mail Find only.
    EXPECT_NE(files[0][6].find("*.exe;*.cmd;*.btm"), std::string::npos) << LogLine(files[0]);
    const std::string changeFilter = files[1].size() > 6 ? files[1][6] : "";
    EXPECT_EQ(changeFilter.find("*.exe"), std::string::npos) << LogLine(files[1]);
    const auto questions = OfKind(run, "warning");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0][2], Work("myconf") + " doesn't exist!\\n\\rCreate a new one with this name?");
    EXPECT_EQ(questions[0][3], "Yes,No");
    for (const auto& entry : fs::directory_iterator(Work())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "myconf" || name.rfind("myconf", 0) != 0) << name;
    }
    const std::string written = ReadText(Work("myconf"));
    EXPECT_NE(written.find("EmailPrg=" + Work("mailer") + "\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[Event 1]\r\n\r\nName=backup\r\n"), std::string::npos) << written;
    const auto dump = ReadDump(Out("dump"));
    EXPECT_EQ(dump.at("FMain.LConfigFile")["text"].toString().toStdString(), Work("myconf"));
    EXPECT_EQ(dump.at("FMain.EdEmailPrg")["text"].toString().toStdString(), Work("mailer"));
    EXPECT_TRUE(dump.at("FMain.BSave")["enabled"].toBool());
    // The old configuration stays as it was; the save rewrote the side files with their bytes.
    EXPECT_EQ(ReadText(Work("velkodar.cfg")), kConfig);
    EXPECT_EQ(fs::last_write_time(Work("velkodar.cfg")), stamps_["velkodar.cfg"]);
    EXPECT_EQ(ReadText(Work("kill")), kKill);
    EXPECT_EQ(ReadText(Work("e1list.vkd")), kList);
}

TEST_F(Pages, ChangeAnsweredNoDisablesSaveAndLoadUntilAFileIsPicked)
{
    WriteText(Work("other.cfg"), "[internet]\r\n\r\nEmailTo=other@x\r\n\r\n");
    // The click on the disabled BSave opens no dialog, so the last answer goes to the second
    // BChangeConfigFile.
    const TSetupRun run = Run({ "Ok", "File:" + Work("new.cfg"), "No", "File:" + Work("other.cfg") },
        { "click BChangeConfigFile", "dump " + Out("declined"), "click BSave", "click BChangeConfigFile",
            "dump " + Out("picked"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_NE(run.Stderr.find("(BSave is disabled)"), std::string::npos) << run.Stderr;
    EXPECT_FALSE(Exists(Work("new.cfg")));
    const auto declined = ReadDump(Out("declined"));
    // The label already shows the new name although its creation was declined, which is why Save
    // and Load are blocked.
    EXPECT_EQ(declined.at("FMain.LConfigFile")["text"].toString().toStdString(), Work("new.cfg"));
    EXPECT_FALSE(declined.at("FMain.BSave")["enabled"].toBool());
    EXPECT_FALSE(declined.at("FMain.BLoad")["enabled"].toBool());
    const auto picked = ReadDump(Out("picked"));
    EXPECT_TRUE(picked.at("FMain.BSave")["enabled"].toBool());
    EXPECT_TRUE(picked.at("FMain.BLoad")["enabled"].toBool());
    // Picking an existing file loads it at once, without a click on BLoad.
    EXPECT_EQ(picked.at("FMain.EdEmailTo")["text"].toString(), "other@x");
    ExpectUntouched();
}

TEST_F(Pages, QuitAfterADeclinedChangeWritesUnderTheNewName)
{
    // "No" declines creating new.cfg, and "Yes" answers the Quit's question about saving. No
    // "close" step follows because the Quit ends the program.
    const TSetupRun run =
        Run({ "Ok", "File:" + Work("new.cfg"), "No", "Yes" }, { "click BChangeConfigFile", "click BQuit" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    // Disabling BSave does not hold back the Quit: its save creates the declined file with the
    // values still on the pages, and the old configuration stays as it was.
    EXPECT_NE(ReadText(Work("new.cfg")).find("EmailTo=a@b\r\n"), std::string::npos);
    EXPECT_EQ(ReadText(Work("velkodar.cfg")), kConfig);
}

} // namespace
