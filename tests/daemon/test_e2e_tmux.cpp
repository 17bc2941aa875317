// The real daemon on a terminal: run inside a tmux server of its own, read through capture-pane,
// driven with send-keys.
#include "PollUntil.h"
#include "ShellWords.h"
#include "TempDir.h"
#include "TextFiles.h"
#include "TmuxSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives the daemon through its screens with real key presses and checks the text that tmux shows.
// The fixture files are copied into a temporary directory, the daemon is started there through a
// shell, and the test then alternates between sending a key and waiting for the screen it should
// bring. Each wait must succeed before the next key goes out, because a key sent too early would
// reach the wrong screen. The end is seen through the file "rc", which the shell writes once the
// daemon has gone.
const fs::path kFixtures = fs::path(VKD_FIXTURES) / "keys_e2e";

class TmuxDaemon : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once and keeps the test body from running, so nothing is
        // copied or started without tmux.
        if (!TTmuxSession::Available())
            GTEST_SKIP() << "tmux is not installed";
        for (const char* name : { "velkodar.cfg", "country.ini", "editor.sh" })
            fs::copy_file(kFixtures / name, dir_ / name);
        // The daemon starts this script as its editor, ./editor.sh, so it must be executable.
        fs::permissions(dir_ / "editor.sh", fs::perms::owner_all);
    }

    // The daemon on an 80x50 terminal; its exit code goes to the file "rc".
    void StartDaemon()
    {
        // The shell runs in the temporary directory, so the relative names of the configuration
        // and of "rc" lie there. ETC points to a subdirectory that the fixture does not create.
        ASSERT_TRUE(tmux_.Start({ .Command = ShellWord(VKD_VELKODAR) + " -cvelkodar.cfg; echo $? > rc",
            .Lines = 50,
            .Environment = { "USER_INI=" + dir_.File("country.ini"), "ETC=" + dir_.File("no-etc") },
            .Directory = dir_.Path().string() }));
    }

    std::string Pane() const { return tmux_.Capture(); }

    std::string ReadText(const std::string& name) const { return ::ReadText(dir_ / name); }

    bool WaitForFile(const std::string& name, int seconds) const
    {
        // The size counts as well as the name: the shell creates "rc" empty before echo writes the
        // code, and a reader that only looked for the file could get an empty text.
        return PollUntil([&] { return fs::exists(dir_ / name) && fs::file_size(dir_ / name) > 0; }, seconds);
    }

    bool WaitForLog(const std::string& text, int seconds) const
    {
        return PollUntil([&] { return ReadText("velkodar.log").find(text) != std::string::npos; }, seconds);
    }

    // The main screen: header and the three event lines; with details, drawn down to the list's
    // last line, the last event's parameters on line 12.
    bool WaitForMainScreen(bool details = false) const
    {
        return tmux_.WaitFor([&](const std::string& pane) {
            const auto lines = TTmuxSession::Lines(pane);
            return TTmuxSession::ShowsAll(pane,
                       { "Velkodar 2.0beta3", "Keys: c/e/l/m/p/q/r/s/w 'h'=help.", "No. of Events: 3",
                           "Date: ", "Activity: [", "Next event: 1: ", "Event 2: ", "Event 3: " }) &&
                (!details || (lines.size() > 11 && lines[11].starts_with("  params :")));
        });
    }

    // The header's columns on the main screen as the last wait saw it whole.
    void ExpectHeaderColumns() const
    {
        const auto lines = TTmuxSession::Lines(tmux_.Shown());
        // The checks below go up to index 5. The right-hand column starts at offset 39, the 17
        // characters of the title and 22 blanks.
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[0].substr(0, 17), "Velkodar 2.0beta3");
        EXPECT_EQ(lines[0].substr(39), "Keys: c/e/l/m/p/q/r/s/w 'h'=help.");
        EXPECT_EQ(lines[1], "No. of Events: 3");
        EXPECT_NE(lines[2].find("Logging enabled"), std::string::npos);
        EXPECT_EQ(lines[3].substr(0, 6), "Date: ");
        EXPECT_EQ(lines[3].substr(39, 6), "Time: ");
        EXPECT_EQ(lines[4].substr(0, 22), "Last event scheduled: ");
        EXPECT_EQ(lines[5].substr(0, 15), "Next event: 1: ");
        EXPECT_EQ(lines[5].substr(39), "at no time, on semaphore only.");
    }

    // Members are destroyed in reverse order, so the session goes before the directory its shell
    // works in.
    TTempDir dir_ { "vkdtmux" };
    TTmuxSession tmux_;
};

TEST_F(TmuxDaemon, ScreensAndKeysOnARealTerminal)
{
    StartDaemon();
    ASSERT_TRUE(tmux_.WaitForText("press any key to continue or wait...")) << Pane();
    // The key cuts the start screen's wait short.
    tmux_.SendKeys("Space");
    ASSERT_TRUE(WaitForMainScreen()) << Pane();
    ExpectHeaderColumns();

    tmux_.SendText("h");
    ASSERT_TRUE(tmux_.WaitForTexts({ "VelkodarHelp.", "press 'q' to quit Velkodar.", "automatically in: " })) << Pane();
    tmux_.SendText("x");
    // The old text must be gone and the main screen complete before the next key, or that key
    // could still be taken by the help.
    ASSERT_TRUE(tmux_.WaitGone("VelkodarHelp.")) << Pane();
    ASSERT_TRUE(WaitForMainScreen()) << Pane();

    tmux_.SendText("w");
    ASSERT_TRUE(
        tmux_.WaitForTexts({ "Some internal parameters:", "ConfigPath        : ", "Editor            : ./editor.sh" }))
        << Pane();
    tmux_.SendText("x");
    ASSERT_TRUE(tmux_.WaitGone("Some internal parameters:")) << Pane();
    ASSERT_TRUE(WaitForMainScreen()) << Pane();

    // This turns on the details of the event list. They are still on after the editor has run,
    // which is why the later wait asks for them.
    tmux_.SendText("m");
    ASSERT_TRUE(tmux_.WaitForTexts({ "  program: true|type:f|date:", "  params : -x beta" })) << Pane();

    tmux_.SendText("e");
    ASSERT_TRUE(tmux_.WaitForText("Show which event? No:")) << Pane();
    tmux_.SendText("2");
    tmux_.SendKeys("Enter");
    ASSERT_TRUE(tmux_.WaitForTexts({ " Event No      : 2", " Parameters    : -x beta", "waiting..." })) << Pane();
    tmux_.SendText("x");
    ASSERT_TRUE(tmux_.WaitGone(" Event No      : 2")) << Pane();
    ASSERT_TRUE(WaitForMainScreen()) << Pane();

    tmux_.SendText("c");
    // The marker appears only when the editor script has run; its text shows that the
    // configuration's name was handed over.
    ASSERT_TRUE(WaitForFile("editor.marker", 15)) << Pane();
    const std::string marker = ReadText("editor.marker");
    EXPECT_TRUE(marker.ends_with("velkodar.cfg\n")) << marker;
    ASSERT_TRUE(WaitForLog("config read.", 15)) << ReadText("velkodar.log");
    ASSERT_TRUE(WaitForMainScreen(true)) << Pane();
    ExpectHeaderColumns();
    // The whole screen is the daemon's again: nothing of the editor, nothing below the list.
    const auto lines = TTmuxSession::Lines(tmux_.Shown());
    EXPECT_EQ(tmux_.Shown().find("editor screen"), std::string::npos) << tmux_.Shown();
    for (std::size_t i = 12; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "") << "line " << i + 1;

    tmux_.SendText("q");
    // A filled "rc" means that the daemon has ended and the shell has gone on to its echo, which
    // adds the line end to the code.
    ASSERT_TRUE(WaitForFile("rc", 20)) << Pane();
    EXPECT_EQ(ReadText("rc"), "0\n");
    // The farewell stays readable on the terminal after the end.
    EXPECT_TRUE(tmux_.WaitForTexts({ "Goodbye.", "Hope to see you again soon :-)." })) << Pane();
}

// Fields of a /proc/<pid>/stat line after the command name, from the state on (field 3).
std::vector<long> StatFields(const std::string& stat)
{
    std::vector<long> fields;
    std::istringstream in(stat.substr(stat.rfind(')') + 2));
    std::string state;
    in >> state;
    for (long value = 0; in >> value;)
        fields.push_back(value);
    return fields;
}

bool ProcessGone(long pid)
{
    const std::string stat = ::ReadText("/proc/" + std::to_string(pid) + "/stat");
    return stat.empty() || stat.substr(stat.rfind(')') + 2, 1) == "Z";
}

// SIGTERM while the editor of key c runs: the editor's own process group had the terminal and is
// ended with all of it, and the terminal is the shell's again after the daemon.
TEST_F(TmuxDaemon, TerminationDuringTheEditorEndsItsWholeGroupAndGivesTheTerminalBack)
{
    WriteText(
        dir_ / "editor.sh", "#!/bin/sh\nsleep 300 &\necho $! > sleeper.pid\ncat /proc/$$/stat > editor.stat\nwait\n");
    fs::permissions(dir_ / "editor.sh", fs::perms::owner_all);
    ASSERT_TRUE(tmux_.Start({ .Command = ShellWord(VKD_VELKODAR) +
            " -cvelkodar.cfg; echo $? > rc; cat /proc/$$/stat > shell.stat; sleep 300",
        .Lines = 50,
        .Environment = { "USER_INI=" + dir_.File("country.ini"), "ETC=" + dir_.File("no-etc") },
        .Directory = dir_.Path().string() }));
    ASSERT_TRUE(tmux_.WaitForText("press any key to continue or wait...")) << Pane();
    tmux_.SendKeys("Space");
    ASSERT_TRUE(WaitForMainScreen()) << Pane();
    tmux_.SendText("c");
    ASSERT_TRUE(WaitForFile("editor.stat", 15)) << Pane();
    ASSERT_TRUE(WaitForFile("sleeper.pid", 15)) << Pane();
    const std::string editorStat = ReadText("editor.stat");
    const auto editor = StatFields(editorStat); // parent, group, session, terminal, its foreground group
    ASSERT_GE(editor.size(), 5u) << editorStat;
    const long daemon = std::stol(ReadText("velkodar.pid"));
    const auto daemonFields = StatFields(::ReadText("/proc/" + std::to_string(daemon) + "/stat"));
    ASSERT_GE(daemonFields.size(), 5u);
    EXPECT_NE(editor[1], daemonFields[1]) << "a process group of its own";
    EXPECT_EQ(editor[4], editor[1]) << "the terminal's foreground";
    const long sleeper = std::stol(ReadText("sleeper.pid"));

    ASSERT_EQ(kill(static_cast<pid_t>(daemon), SIGTERM), 0);
    ASSERT_TRUE(WaitForFile("rc", 30)) << Pane();
    EXPECT_TRUE(PollUntil([&] { return ProcessGone(sleeper); }, 30)) << "the editor's child runs on";
    if (!ProcessGone(sleeper))
        kill(static_cast<pid_t>(sleeper), SIGKILL);
    ASSERT_TRUE(WaitForFile("shell.stat", 30)) << Pane();
    const auto shell = StatFields(ReadText("shell.stat"));
    ASSERT_GE(shell.size(), 5u);
    EXPECT_EQ(shell[4], shell[1]) << "the terminal is the shell's again";
}

// The wall clock set back two hours during the idle wait, on a test clock ten times as fast: the
// next pass comes at once and rereads (a wait stretched by the move would last twelve real minutes).
// The move comes 20 real seconds after the start, well after a slow start-up reached the loop.
TEST_F(TmuxDaemon, TheWallClockSetBackDuringTheIdleWaitBringsTheNextPassAtOnce)
{
    ASSERT_TRUE(tmux_.Start({ .Command = ShellWord(VKD_VELKODAR_TESTCLOCK) + " -cvelkodar.cfg; echo $? > rc",
        .Lines = 50,
        .Environment = { "USER_INI=" + dir_.File("country.ini"), "ETC=" + dir_.File("no-etc"),
            "VKD_TEST_CLOCK=2027-01-03 10:00:00*10@200-7200" },
        .Directory = dir_.Path().string() }));
    ASSERT_TRUE(tmux_.WaitForText("press any key to continue or wait...")) << Pane();
    tmux_.SendKeys("Space");
    ASSERT_TRUE(WaitForMainScreen()) << Pane();
    ASSERT_TRUE(WaitForLog("someone changed the time", 90)) << ReadText("velkodar.log");
    ASSERT_TRUE(WaitForLog("config read.", 60)) << ReadText("velkodar.log");
    tmux_.SendText("q");
    ASSERT_TRUE(WaitForFile("rc", 30)) << Pane();
    EXPECT_EQ(ReadText("rc"), "0\n");
}

} // namespace
