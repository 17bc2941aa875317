/*
 * Runs the daemon's start-up steps one at a time, from reading the command line to running the
 * start-up events, and checks what they leave in the paths, status, log and console. A step that
 * ends the program throws TProgramExit, so the tests catch it and compare its exit code. Pauses
 * pass on the test clock, where their length can be measured and a hook can look at the state in
 * the middle of one. The debug level and the console are reached through global functions, so
 * tests that change or compare them reset them.
 */
#include "DaemonFixture.h"

#include "Console.h"
#include "FileSizeLimit.h"
#include "UDaemon.h"
#include "UEnd.h"
#include "UEventTable.h"
#include "UStartup.h"
#include "UVelkoBase.h"
#include "Ulog.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace {

// Runs the body with standard error going into a file; returns what was written there.
template <typename F> std::string CapturedStdErr(const std::string& file, F body)
{
    // Works on descriptor 2 itself, so output is caught whichever way the body writes to standard
    // error. The duplicate keeps the real target open until it is put back.
    const int saved = dup(2);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    // Descriptor 2 now refers to the file too, so the first descriptor is no longer needed.
    close(fd);
    // Standard error has to be restored even if the body throws; otherwise the output of all later
    // tests would end up in the file. The exception then goes on to the caller and the captured
    // text is not returned.
    try {
        body();
    } catch (...) {
        dup2(saved, 2);
        close(saved);
        throw;
    }
    dup2(saved, 2);
    close(saved);
    // Binary mode keeps the carriage returns, which the expected trace contains.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One call of ReadCommandLine and its outcome. With usage set, cfg and debug are not compared.
struct CommandLineCase {
    std::vector<std::string> args;
    std::string cfg;
    int debug;
    bool usage;
};

class CommandLine : public DaemonFixture { };

TEST_F(CommandLine, OnlyTheFirstTwoArgumentsCount)
{
    // The value must be attached to its letter: "-c" followed by "my.cfg" leaves an empty name.
    // Letters are case sensitive, a "-d" without a number means level 1, and of two "-c" the later
    // wins. A third argument is ignored, so "-d1 -c2 -d3" stays at level 1. A bare "?" asks for
    // help but "?x" does not, while after '-' or '/' more text may follow.
    const std::vector<CommandLineCase> cases = {
        { {}, "velkodar.cfg", 0, false },
        { { "-cmy.cfg" }, "my.cfg", 0, false },
        { { "-c" }, "", 0, false },
        { { "-c", "my.cfg" }, "", 0, false },
        { { "-d2" }, "velkodar.cfg", 2, false },
        { { "-dx" }, "velkodar.cfg", 1, false },
        { { "-d" }, "velkodar.cfg", 1, false },
        { { "-d0" }, "velkodar.cfg", 0, false },
        { { "-d9" }, "velkodar.cfg", 9, false },
        { { "-D2" }, "velkodar.cfg", 0, false },
        { { "-C", "x" }, "velkodar.cfg", 0, false },
        { { "-ca", "-cb" }, "b", 0, false },
        { { "-d1", "-c2", "-d3" }, "2", 1, false },
        { { "x", "y", "-?" }, "velkodar.cfg", 0, false },
        { { "?x" }, "velkodar.cfg", 0, false },
        { { "?" }, "velkodar.cfg", 0, true },
        { { "/?" }, "velkodar.cfg", 0, true },
        { { "-?help" }, "velkodar.cfg", 0, true },
        { { "-cx", "/?anything" }, "x", 0, true },
    };
    for (const auto& c : cases) {
        // An argument changes only its own setting, so both are put back to their defaults before
        // each case, or one case would leak into the next.
        paths_.CfgPathName = "velkodar.cfg";
        DebugTrace().DebugLevel = 0;
        bool usage = false;
        try {
            ReadCommandLine(daemon_, c.args);
        } catch (const TProgramExit& exit) {
            usage = true;
            EXPECT_EQ(exit.Code, 0);
        }
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(usage, c.usage) << joined;
        if (!c.usage) {
            EXPECT_EQ(paths_.CfgPathName, c.cfg) << joined;
            EXPECT_EQ(DebugTrace().DebugLevel, c.debug) << joined;
        }
    }
    DebugTrace().DebugLevel = 0;
}

class StartupSteps : public DaemonFixture { };

TEST_F(StartupSteps, PidFileHoldsTheProcessIdAndCrLf)
{
    status_.ProcessId = 4711;
    CreatePIDFile(daemon_);
    EXPECT_EQ(ReadFile("velkodar.pid"), "4711\r\n");
}

TEST_F(StartupSteps, PidFileFailureIsReportedAndStartGoesOn)
{
    // The directory does not exist, so the file cannot even be created. The message is expected on
    // the screen and in the log.
    paths_.PIDPathName = PathOf("missing/velkodar.pid");
    EXPECT_NO_THROW(CreatePIDFile(daemon_));
    EXPECT_TRUE(ScreenShows("cannot create pid file!"));
    EXPECT_EQ(LogTexts(), std::vector<std::string> { "cannot create pid file!" });
}

TEST_F(StartupSteps, PidFileThatCannotBeWrittenIsNotLeftEmpty)
{
    status_.ProcessId = 4711;
    {
        // Within this block the file can be created but not filled, so the step has to remove it
        // again. The limit ends with the block, before the checks.
        const TFileSizeLimit full;
        EXPECT_NO_THROW(CreatePIDFile(daemon_));
    }
    EXPECT_TRUE(ScreenShows("cannot create pid file!"));
    EXPECT_FALSE(std::filesystem::exists(paths_.PIDPathName));
}

TEST_F(StartupSteps, FailedLogCreationSwitchesLoggingOff)
{
    paths_.LogPathName = PathOf("missing/velkodar.log");
    const auto before = clock_.NowMs();
    InitLogFile(daemon_);
    EXPECT_FALSE(daemon_.Log.LoggingEnabled);
    EXPECT_TRUE(ScreenShows("I was NOT able to create LogFile: " + paths_.LogPathName));
    EXPECT_TRUE(ScreenShows("Logging disabled."));
    // The step pauses for two seconds after the messages, measured on the test clock.
    EXPECT_EQ(clock_.NowMs() - before, 2000);
}

TEST_F(StartupSteps, LogStartsWithVersionAndProcessId)
{
    status_.ProcessId = 12;
    // Lets go of the log object the daemon already holds, so InitLogFile sets up its own.
    daemon_.Log.LogFile.reset();
    InitLogFile(daemon_);
    EXPECT_EQ(LogTexts(), (std::vector<std::string> { "Version 2.0beta3 started.", "my process id is: 12." }));
}

TEST_F(StartupSteps, StartScreenKeyBecomesTheLastKey)
{
    // The key is queued beforehand, so the start screen finds it waiting. Screen lines count from
    // 0, which makes index 9 the tenth row.
    Con().PushKey('q');
    ShowStartScreen(daemon_);
    EXPECT_EQ(status_.LastKey, 'q');
    EXPECT_EQ(ScreenLines()[9], "  Welcome to Velkodar 2.0beta3.");
    EXPECT_EQ(ScreenLines()[11], "  I got the process id       : " + std::to_string(status_.ProcessId));
    EXPECT_TRUE(ScreenShows("  This is beta testing software. Use with care."));
}

class InitSteps : public DaemonFixture {
protected:
    void SetUp() override
    {
        DaemonFixture::SetUp();
        // Points ETC to a directory that does not exist, so a configuration on the machine running
        // the tests cannot be found in place of the test's own.
        setenv("ETC", PathOf("no-etc").c_str(), 1);
        Con().ClrScr();
    }
    void TearDown() override
    {
        DebugTrace().DebugLevel = 0;
        DaemonFixture::TearDown();
    }
    // Runs Init; the exit code it ended with, or none.
    std::optional<int> RunInit(const std::vector<std::string>& args)
    {
        try {
            Init(daemon_, args);
        } catch (const TProgramExit& exit) {
            return exit.Code;
        }
        // No value means that Init returned normally, which stays distinct from ending with code
        // 0.
        return std::nullopt;
    }

    // Built before SetUp changes ETC and destroyed after TearDown, so it spans the whole change.
    EnvRestore etc_ { "ETC" };
};

TEST_F(InitSteps, MissingConfigurationEndsWithCodeOneAndItsMessage)
{
    struct Case {
        std::vector<std::string> args;
        std::string shownName;
    };
    const std::vector<Case> cases = {
        { { "-c" }, "" },
        { { "-cnone.cfg" }, "none.cfg" },
        { { "-c*.cfg" }, "*.cfg" },
    };
    // Gives "*.cfg" something to match: the case passes only if the name is taken literally and
    // not as a pattern.
    WriteFile("other.cfg", "");
    for (const auto& c : cases) {
        Con().ClrScr();
        EXPECT_EQ(RunInit(c.args), 1) << c.shownName;
        const std::vector<std::string> expected = { "", "Velkodar version 2.0beta3.", "init...",
            "checking debug mode...", "", "Configurationfile " + c.shownName + " does not exist in this directory",
            "or the etc-directory. Program terminated.",
            "You can create a configuration with vkdsetup.exe or manually with",
            "any text editor. Please refer to the html documentation for details.", "" };
        const auto lines = ScreenLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), expected) << c.shownName;
        // At takes column and row counted from 1, so row 6 is lines[5], the message about the
        // missing file. The mask keeps only the foreground colour of the attribute.
        EXPECT_EQ(Con().At(1, 6).Attr & 0x0f, 12) << c.shownName;
        EXPECT_EQ(paths_.CfgPathName, c.shownName);
    }
}

TEST_F(InitSteps, FoundConfigurationIsRecordedAndAnnounced)
{
    WriteFile("velkodar.cfg", "[Events]\r\n");
    std::string trace;
    std::optional<int> code;
    // CapturedStdErr returns the trace, so the exit code leaves the body through the captured
    // variable.
    trace = CapturedStdErr(PathOf("stderr.txt"), [&] { code = RunInit({}); });
    EXPECT_FALSE(code.has_value());
    EXPECT_EQ(trace, "");
    EXPECT_EQ(paths_.CfgPathName, "velkodar.cfg");
    EXPECT_TRUE(status_.CfgFileInfo.Found);
    // "[Events]" has 8 characters, and CR and LF make it 10.
    EXPECT_EQ(status_.CfgFileInfo.Size, 10);
    EXPECT_EQ(paths_.WorkDir, dir_.string());
    EXPECT_EQ(paths_.LogPathName, PathOf("velkodar.log"));
    EXPECT_EQ(paths_.PIDPathName, PathOf("velkodar.pid"));
    EXPECT_EQ(paths_.MissPathName, PathOf("velkodar.mis"));
    EXPECT_FALSE(daemon_.Log.LoggingEnabled);
    EXPECT_EQ(ScreenLines()[4], "reading config velkodar.cfg...");
}

TEST_F(InitSteps, DebugModeIsAnnouncedOnConsoleAndTrace)
{
    WriteFile("velkodar.cfg", "[Events]\r\n");
    std::optional<int> code;
    const std::string trace = CapturedStdErr(PathOf("stderr.txt"), [&] { code = RunInit({ "-d2" }); });
    EXPECT_FALSE(code.has_value());
    EXPECT_EQ(ScreenLines()[4], "  Velkodar debug mode level 2 enabled. Out goes to stderr...");
    EXPECT_EQ(Con().At(3, 5).Attr & 0x0f, 12);
    // The debug announcement takes index 4, so this line moves down one row compared with a start
    // without "-d".
    EXPECT_EQ(ScreenLines()[5], "reading config velkodar.cfg...");
    EXPECT_EQ(Con().At(1, 6).Attr & 0x0f, 7);
    // Trace lines end in LF CR, in that order, unlike the CR LF of the pid file.
    EXPECT_EQ(trace,
        "Velkodar debug mode level 2 enabled.\n\r"
        "DateSeparator is: / TimeSeparator is: :\n\r"
        "CfgPathName is: velkodar.cfg\n\r"
        "my dir is " +
            dir_.string() +
            "\n\r"
            "FindFirst: configfile.name = velkodar.cfg size = 10\n\r");
}

// Puts events with the given names into the table; a name ending in "*" runs at start-up.
// Every event is a kill event of an unknown name, so starting it does nothing else.
void UseEvents(TEventTable& events, const std::vector<std::string>& names)
{
    TEventSlots table;
    for (size_t i = 0; i < names.size(); ++i) {
        auto e = std::make_unique<TEvent>();
        e->Name = names[i];
        // "one*" becomes the event "one" with RunAtStartup set. The empty check must come first,
        // since back() may not be called on an empty string.
        e->RunAtStartup = !names[i].empty() && names[i].back() == '*';
        if (e->RunAtStartup)
            e->Name.pop_back();
        e->Type = "k";
        e->Program = "no such event";
        table[i + 1] = std::move(e);
    }
    events.Replace(std::move(table), static_cast<int>(names.size()));
}

TEST_F(StartupSteps, NoEventLogsRegardlessAndEndsWithCodeOne)
{
    daemon_.Log.LoggingEnabled = false;
    std::vector<std::string> screen;
    // Keeps the screen of the first pause only, because the later sleeps of the countdown find it
    // changed.
    clock_.OnSleep([&](TTestClock&) {
        if (screen.empty())
            screen = ScreenLines();
    });
    const auto before = clock_.NowMs();
    int code = -1;
    try {
        CheckForEvents(daemon_);
    } catch (const TProgramExit& exit) {
        code = exit.Code;
    }
    // The hook refers to the local variable screen, so it is removed before that goes out of
    // scope.
    clock_.OnSleep(nullptr);
    EXPECT_EQ(code, 1);
    EXPECT_GE(clock_.NowMs() - before, 10000);
    const auto texts = LogTexts();
    ASSERT_GE(texts.size(), 3u);
    // Compares the first three texts only; further lines may follow them. They are written
    // although logging was switched off above.
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
        (std::vector<std::string> {
            "no event specified... ", "Hey, what do you think should I do without any event?", "I terminate now." }));
    EXPECT_EQ(ReadFile("velkodar.log").substr(0, 2), "! ");
    const std::string shown = [&] {
        std::string all;
        for (const auto& l : screen)
            all += l + "\n";
        return all;
    }();
    EXPECT_NE(shown.find("You have no event specified.\nTerminating...\n10 seconds."), std::string::npos) << shown;
}

TEST_F(StartupSteps, WithEventsTheCheckDoesNothing)
{
    UseEvents(daemon_.EventTable, { "one" });
    EXPECT_NO_THROW(CheckForEvents(daemon_));
    EXPECT_EQ(ReadFile("velkodar.log"), "");
}

TEST_F(StartupSteps, StartupEventsRunWithLoggingOffAndAPauseEach)
{
    for (const bool logging : { true, false }) {
        // Each pass begins with no log and an empty screen, so the lines of the first pass cannot
        // satisfy the second.
        std::filesystem::remove(PathOf("velkodar.log"));
        Con().ClrScr();
        UseEvents(daemon_.EventTable, { "one*", "two", "three*" });
        daemon_.Log.LoggingEnabled = logging;
        std::vector<bool> loggingDuringPauses;
        // Notes the logging state at every sleep. Two entries show one pause for each of the two
        // starred events and none for "two"; together they last 1000 ms.
        clock_.OnSleep([&](TTestClock&) { loggingDuringPauses.push_back(daemon_.Log.LoggingEnabled); });
        const auto before = clock_.NowMs();
        RunEventsAtStartup(daemon_);
        clock_.OnSleep(nullptr);
        // Logging is off during the starts and then returns to its earlier value, not simply to
        // on, which is why both settings are tried. The "starting event" lines appear in either
        // case.
        EXPECT_EQ(daemon_.Log.LoggingEnabled, logging);
        EXPECT_EQ(loggingDuringPauses, (std::vector<bool> { false, false })) << logging;
        EXPECT_EQ(clock_.NowMs() - before, 1000) << logging;
        EXPECT_EQ(LogTexts(),
            (std::vector<std::string> { "starting event one at startup.", "starting event three at startup." }))
            << logging;
        EXPECT_EQ(ScreenLines()[0], "starting event one.");
        EXPECT_EQ(ScreenLines()[1], "starting event three.");
    }
}

} // namespace
