// The orderly end: end events, process-id file, unmissable file, farewell, kill list, shutdown.
#include "DaemonFixture.h"

#include "Console.h"
#include "DateUtils.h"
#include "UDaemon.h"
#include "UEnd.h"
#include "UMail.h"
#include "UStart.h"
#include "UVelkoBase.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Runs EndProgram in the test process and checks the traces it leaves: log entries, screen, files
// and exit code. A test changes settings_, the event table or the console first and then calls
// RunEnd, which turns the exception that ends the program into a return value. The kill and
// shutdown programs are replaced by shell scripts that record their arguments, so a test can see
// which calls were made and with which words. The order of steps is checked by comparing positions
// in the log.
class ProgramEnd : public DaemonFixture {
protected:
    void SetUp() override
    {
        DaemonFixture::SetUp();
        // The added case makes the script end with code 3 when its arguments contain "fail", so
        // one name in a kill list can fail while the others succeed.
        settings_.KillObj.KillProgram = WriteRecorder("kill.sh", "kill.args", "case \"$*\" in *fail*) exit 3;; esac");
        settings_.KillObj.KillParameter = "-9";
        settings_.ShutdownProgram = WriteRecorder("shutdown.sh", "shutdown.args", "exit 0");
    }
    void TearDown() override { DaemonFixture::TearDown(); }
    // A stand-in program: appends its arguments, each in brackets, as one line to the record.
    std::string WriteRecorder(const std::string& name, const std::string& record, const std::string& tail)
    {
        // The final echo closes the line even without arguments, so a call with none leaves one
        // empty line, while no call leaves no record. The tail comes last and sets the exit code.
        // For example, -9 and "my tool.exe" give [-9][my tool.exe].
        WriteFile(name,
            "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" + PathOf(record) + "'\necho >> '" +
                PathOf(record) + "'\n" + tail + "\n");
        fs::permissions(PathOf(name), fs::perms::owner_all);
        return PathOf(name);
    }
    std::vector<std::string> Records(const std::string& record) const
    {
        std::vector<std::string> lines;
        // A record that was never written cannot be opened; the loop then ends at once and the
        // result is empty.
        std::ifstream in(PathOf(record));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    int RunEnd(int code)
    {
        try {
            // EndProgram leaves by throwing TProgramExit, which carries the exit code, so the test
            // process lives on.
            EndProgram(daemon_, code);
        } catch (const TProgramExit& exit) {
            return exit.Code;
        }
    }
    // The log's texts; an empty text stays empty.
    std::vector<std::string> LogTextsWithEmpty() const
    {
        auto texts = LogTexts();
        for (auto& text : texts)
            if (text.size() == 22 && text.substr(18) == "VKD ")
                text.clear();
        return texts;
    }
    // Position of a log text, or -1.
    int LogIndex(const std::string& text) const
    {
        const auto texts = LogTexts();
        const auto it = std::find(texts.begin(), texts.end(), text);
        // The first match counts. The -1 makes a missing text fail the checks for >= 0, and also
        // the order checks where it should be the later entry.
        return it == texts.end() ? -1 : static_cast<int>(it - texts.begin());
    }
    void SetEndEvents(const std::vector<std::pair<std::string, bool>>& events)
    {
        std::array<std::unique_ptr<TEvent>, MaxEvents + 1> table;
        int n = 0;
        for (const auto& [name, atEnd] : events) {
            auto event = std::make_unique<TEvent>();
            event->Name = name;
            event->Type = "k"; // a kill event starts in the calling thread
            event->Program = name;
            event->RunAtEnd = atEnd;
            // Events are numbered from 1, so slot 0 stays empty and n ends as both the count and
            // the last index used. The list may hold at most MaxEvents entries.
            table[++n] = std::move(event);
        }
        daemon_.EventTable.Replace(std::move(table), n);
    }
};

TEST_F(ProgramEnd, StepsRunInTheirOrderAndTheCodeIsKept)
{
    SetEndEvents({ { "first", true }, { "skipped", false }, { "second", true } });
    WriteFile("velkodar.pid", "123\r\n");
    const auto before = clock_.NowMs();
    EXPECT_EQ(RunEnd(7), 7);
    EXPECT_EQ(clock_.NowMs() - before, 1000); // 500 ms after each end event
    // The whole log is compared, so an extra entry fails as well. "skipped" has no line because
    // its RunAtEnd is false, and the closing empty entry is the reason for LogTextsWithEmpty.
    const std::vector<std::string> expected = {
        "starting event first at program end.",
        "cannot kill event: no session ID.",
        "starting event second at program end.",
        "cannot kill event: no session ID.",
        "deleting pid file: " + paths_.PIDPathName,
        "written umissable events to: " + paths_.MissPathName + " ok.",
        "done.",
        "Thank you for using me.",
        "",
    };
    EXPECT_EQ(LogTextsWithEmpty(), expected);
    EXPECT_FALSE(fs::exists(paths_.PIDPathName));
    EXPECT_TRUE(fs::exists(paths_.MissPathName));
    // The farewell's last line end scrolls the screen by one line, taking the first line away.
    EXPECT_TRUE(ScreenShows("starting event second."));
    EXPECT_FALSE(ScreenShows("starting event skipped."));
    EXPECT_TRUE(ScreenShows("Goodbye."));
    EXPECT_TRUE(ScreenShows("Hope to see you again soon :-)."));
    EXPECT_TRUE(Records("shutdown.args").empty()); // Shutdown not set
    // Threads that are not waited for may still write to the log and the trace.
    EXPECT_TRUE(daemon_.Log.LogFile);
    EXPECT_TRUE(DebugTrace().StdErr);
}

TEST_F(ProgramEnd, StartThreadOfAnEndEventStillReachesTheLogAfterTheEnd)
{
    std::array<std::unique_ptr<TEvent>, MaxEvents + 1> table;
    table[1] = std::make_unique<TEvent>();
    TEvent& event = *table[1];
    event.Name = "late";
    event.Program = PathOf("no-such-program");
    event.RunAtEnd = true;
    event.SemDelay = 1;
    event.SemSeen = true; // the start thread waits its delay first
    daemon_.EventTable.Replace(std::move(table), 1);
    // The start thread's delay lasts until the end is over.
    const auto mainThread = std::this_thread::get_id();
    // Written by this thread and read by the start thread, hence atomic.
    std::atomic<bool> endOver { false };
    // Holds a sleeping thread until the end is over. The main thread must pass, since endOver is
    // set only after RunEnd returns and its own pauses would otherwise never finish. The inner
    // sleep uses the system clock because a sleep on the test clock would come back to this hook.
    clock_.OnSleep([&](TTestClock&) {
        while (std::this_thread::get_id() != mainThread && !endOver)
            TSystemClock().Sleep(1);
    });
    EXPECT_EQ(RunEnd(0), 0);
    // The order matters: the flag releases the start thread, WaitAll then sees it finish, and only
    // after that is the hook removed. Waiting before the flag is set would never return.
    endOver = true;
    daemon_.Threads.WaitAll(TThreadKind::Start);
    clock_.OnSleep(nullptr);
    const auto texts = LogTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
        [](const std::string& text) { return text.rfind("StartEvent: late, day: ", 0) == 0; }));
    EXPECT_LT(LogIndex("done."), static_cast<int>(texts.size()) - 1);
}

TEST_F(ProgramEnd, ConsoleIsBackInTheModeFoundAtStartWithTheFarewellAtTheBottom)
{
    // The console stands at 50 lines while the mode remembered from the start is 25, so the end
    // has to switch back. Index 20 or more then means one of the last five lines.
    status_.SavedLastMode = 25;
    Con().SetMode(50);
    EXPECT_EQ(RunEnd(0), 0);
    EXPECT_EQ(Con().Lines(), 25);
    const auto lines = ScreenLines();
    const auto it = std::find(lines.begin(), lines.end(), "Goodbye.");
    ASSERT_NE(it, lines.end());
    EXPECT_GE(it - lines.begin(), 20);
}

TEST_F(ProgramEnd, NoEventStillDeletesAnOldProcessIdFileAndWritesAnEmptyUnmissableFile)
{
    WriteFile("velkodar.pid", "99\r\n");
    // With logging off the files are still dealt with; only the log stays empty.
    daemon_.Log.LoggingEnabled = false;
    EXPECT_EQ(RunEnd(1), 1);
    EXPECT_FALSE(fs::exists(paths_.PIDPathName));
    EXPECT_EQ(ReadFile("velkodar.mis"), "");
    EXPECT_TRUE(LogTexts().empty());
}

TEST_F(ProgramEnd, ShutdownKillsEveryExeEntryThenRunsTheShutdownProgram)
{
    settings_.Shutdown = true;
    // An entry counts when it contains ".exe" in upper or lower case, not only at its end:
    // "tool.exe.bak" is killed, "notes.txt" and the empty entry are passed over. "fail.exe" makes
    // the kill script fail.
    settings_.KillList = { "EDITOR.EXE", "notes.txt", "", "tool.exe.bak", "fail.exe", "Mixed.Exe" };
    EXPECT_EQ(RunEnd(0), 0);
    const std::vector<std::string> kills = { "[-9][EDITOR.EXE]", "[-9][tool.exe.bak]", "[-9][fail.exe]",
        "[-9][Mixed.Exe]" };
    EXPECT_EQ(Records("kill.args"), kills);
    EXPECT_EQ(Records("shutdown.args"), std::vector<std::string> { "" }); // no arguments
    const int killed = LogIndex("killed EDITOR.EXE ok.");
    const int failed = LogIndex("cannot kill fail.exe.");
    const int asking = LogIndex("asking OS/2 to do a shutdown...");
    const int executed = LogIndex(settings_.ShutdownProgram + " executed ok.");
    EXPECT_GE(killed, 0);
    EXPECT_GT(failed, killed);
    // A failed kill does not stop the list: the entry after it is still handled, and the shutdown
    // program follows.
    EXPECT_GT(LogIndex("killed Mixed.Exe ok."), failed);
    EXPECT_GT(asking, failed);
    EXPECT_GT(executed, asking);
    EXPECT_GT(LogIndex("done."), executed);
    EXPECT_TRUE(ScreenShows("executing " + settings_.ShutdownProgram + "...ok."));
}

TEST_F(ProgramEnd, EmptyKillParameterStillGivesOnlyTheEntry)
{
    settings_.Shutdown = true;
    settings_.KillList = { "a.exe" };
    // An empty parameter is left out altogether; passed on as an empty word it would be recorded
    // as [][a.exe].
    settings_.KillObj.KillParameter = "";
    RunEnd(0);
    EXPECT_EQ(Records("kill.args"), std::vector<std::string> { "[a.exe]" });
}

TEST_F(ProgramEnd, AKillListNameReachesTheKillProgramAsOneWord)
{
    settings_.Shutdown = true;
    // A blank, a semicolon and a quote each mean something to a shell. One pair of brackets around
    // the full name shows that it was neither split nor cut.
    settings_.KillList = { "my tool.exe", "a.exe;touch hit", "it's.exe" };
    RunEnd(0);
    EXPECT_EQ(Records("kill.args"),
        (std::vector<std::string> { "[-9][my tool.exe]", "[-9][a.exe;touch hit]", "[-9][it's.exe]" }));
    EXPECT_FALSE(fs::exists(PathOf("hit")));
}

class FailingShutdown : public ProgramEnd, public ::testing::WithParamInterface<const char*> { };

TEST_P(FailingShutdown, SaysFailedAndKeepsTheCode)
{
    // "exit 2" selects a recorder script that ends with that code; the other value is used as a
    // file name in the test directory, where nothing has that name.
    const std::string program =
        std::string(GetParam()) == "exit 2" ? WriteRecorder("bad.sh", "bad.args", "exit 2") : PathOf(GetParam());
    settings_.Shutdown = true;
    settings_.ShutdownProgram = program;
    // The failure shows on the screen and in the log, but the code given to EndProgram is kept and
    // the end still reaches "done.".
    EXPECT_EQ(RunEnd(0), 0);
    EXPECT_TRUE(ScreenShows("executing " + program + "...failed."));
    EXPECT_GE(LogIndex(program + " failed."), 0);
    EXPECT_GE(LogIndex("done."), 0);
}

// A program that ends with code 2, and one that does not exist.
INSTANTIATE_TEST_SUITE_P(Programs, FailingShutdown, ::testing::Values("exit 2", "no-such-shutdown.exe"));

TEST_F(ProgramEnd, KillProgramThatCannotStartIsCannotKill)
{
    settings_.Shutdown = true;
    settings_.KillList = { "x.exe" };
    // A kill program that does not exist is reported with the same text as one that ends with an
    // error.
    settings_.KillObj.KillProgram = PathOf("missing-kill.exe");
    RunEnd(0);
    EXPECT_GE(LogIndex("cannot kill x.exe."), 0);
}

TEST_F(ProgramEnd, EndMailIsHandedOverBeforeTheEnd)
{
    settings_.EmailOnEnd = true;
    settings_.EmailTo = "admin@example.org";
    settings_.EmailFrom = "velkodar";
    settings_.EmailPrg = "/bin/sh";
    settings_.EmailPrgParam = "-c \"sleep 0.3; cat $FILE > '" + PathOf("mail.copy") + "'\"";
    // The mail program is real, so the end's wait for it is too.
    WithRealClock([this] { RunEnd(0); });
    EXPECT_FALSE(MailsPending(daemon_.Threads));
    const std::string mail = ReadFile("mail.copy");
    EXPECT_NE(mail.find("Subject: Velkodar shut down.\r\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("\r\nSomeone or something ends me.\r\n"), std::string::npos) << mail;
}

} // namespace
