// The real daemon on a terminal: run inside a tmux server of its own, read through capture-pane,
// driven with send-keys.
#include "Clock.h"
#include "RunCommand.h"
#include "ShellWords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(VKD_FIXTURES) / "keys_e2e";

class TmuxDaemon : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RunCommand("tmux -V"))
            GTEST_SKIP() << "tmux is not installed";
        char tmpl[] = "/tmp/vkdtmuxXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        for (const char* name : { "velkodar.cfg", "country.ini", "editor.sh" })
            fs::copy_file(kFixtures / name, dir_ / name);
        fs::permissions(dir_ / "editor.sh", fs::perms::owner_all);
        std::random_device random;
        socket_ = "vkd" + std::to_string(getpid()) + "x" + std::to_string(random() % 1000000);
        std::ofstream(dir_ / "run.sh") << "cd " << ShellWord(dir_.string()) << " || exit 1\n"
                                       << "export USER_INI=" << ShellWord((dir_ / "country.ini").string()) << "\n"
                                       << "export ETC=" << ShellWord((dir_ / "no-etc").string()) << "\n"
                                       << "sh -c "
                                       << ShellWord(ShellWord(VKD_VELKODAR) + " -cvelkodar.cfg; echo $? > rc") << "\n";
    }

    void TearDown() override
    {
        if (!socket_.empty())
            RunCommand(Tmux("kill-server"));
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }

    std::string Tmux(const std::string& args) const { return "tmux -L " + socket_ + " -f /dev/null " + args; }

    void StartDaemon()
    {
        ASSERT_TRUE(RunCommand(
            Tmux("new-session -d -s vkd -x 80 -y 50 " + ShellWord("sh " + ShellWord((dir_ / "run.sh").string())))));
        // The pane stays after the daemon has ended, so its last lines can be read.
        ASSERT_TRUE(RunCommand(Tmux("set-window-option -t vkd remain-on-exit on")));
    }

    std::string Pane() const { return RunCommand(Tmux("capture-pane -p -t vkd")).value_or(""); }

    std::vector<std::string> PaneLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(Pane());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Waits until the pane shows every text; false after the seconds.
    bool WaitFor(const std::vector<std::string>& texts, int seconds = 15) const
    {
        for (int tick = 0; tick < seconds * 10; ++tick) {
            const std::string pane = Pane();
            bool all = true;
            for (const auto& text : texts)
                all = all && pane.find(text) != std::string::npos;
            if (all)
                return true;
            SleepMs(100);
        }
        return false;
    }

    bool WaitGone(const std::string& text, int seconds = 15) const
    {
        for (int tick = 0; tick < seconds * 10; ++tick) {
            if (Pane().find(text) == std::string::npos)
                return true;
            SleepMs(100);
        }
        return false;
    }

    void SendLiteral(const std::string& keys) const { RunCommand(Tmux("send-keys -t vkd -l " + ShellWord(keys))); }
    void SendKey(const std::string& name) const { RunCommand(Tmux("send-keys -t vkd " + name)); }

    std::string ReadText(const std::string& name) const
    {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    bool WaitForFile(const std::string& name, int seconds) const
    {
        for (int tick = 0; tick < seconds * 10; ++tick) {
            if (fs::exists(dir_ / name) && fs::file_size(dir_ / name) > 0)
                return true;
            SleepMs(100);
        }
        return false;
    }

    bool WaitForLog(const std::string& text, int seconds) const
    {
        for (int tick = 0; tick < seconds * 10; ++tick) {
            if (ReadText("velkodar.log").find(text) != std::string::npos)
                return true;
            SleepMs(100);
        }
        return false;
    }

    // The main screen: header and the three event lines.
    bool WaitForMainScreen() const
    {
        return WaitFor({ "Velkodar 2.0beta3", "Keys: c/e/l/m/p/q/r/s/w 'h'=help.", "No. of Events: 3",
            "Date: ", "Activity: [", "Next event: 1: ", "Event 2: ", "Event 3: " });
    }

    void ExpectHeaderColumns() const
    {
        const auto lines = PaneLines();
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

    fs::path dir_;
    std::string socket_;
};

TEST_F(TmuxDaemon, ScreensAndKeysOnARealTerminal)
{
    StartDaemon();
    ASSERT_TRUE(WaitFor({ "press any key to continue or wait..." })) << Pane();
    SendKey("Space");
    ASSERT_TRUE(WaitForMainScreen()) << Pane();
    ExpectHeaderColumns();

    SendLiteral("h");
    ASSERT_TRUE(WaitFor({ "VelkodarHelp.", "press 'q' to quit Velkodar.", "automatically in: " })) << Pane();
    SendLiteral("x");
    ASSERT_TRUE(WaitGone("VelkodarHelp.")) << Pane();
    ASSERT_TRUE(WaitForMainScreen()) << Pane();

    SendLiteral("w");
    ASSERT_TRUE(WaitFor({ "Some internal parameters:", "ConfigPath        : ", "Editor            : ./editor.sh" }))
        << Pane();
    SendLiteral("x");
    ASSERT_TRUE(WaitGone("Some internal parameters:")) << Pane();
    ASSERT_TRUE(WaitForMainScreen()) << Pane();

    SendLiteral("m");
    ASSERT_TRUE(WaitFor({ "  program: true|type:f|date:", "  params : -x beta" })) << Pane();

    SendLiteral("e");
    ASSERT_TRUE(WaitFor({ "Show which event? No:" })) << Pane();
    SendLiteral("2");
    SendKey("Enter");
    ASSERT_TRUE(WaitFor({ " Event No      : 2", " Parameters    : -x beta", "waiting..." })) << Pane();
    SendLiteral("x");
    ASSERT_TRUE(WaitGone(" Event No      : 2")) << Pane();
    ASSERT_TRUE(WaitForMainScreen()) << Pane();

    SendLiteral("c");
    ASSERT_TRUE(WaitForFile("editor.marker", 15)) << Pane();
    const std::string marker = ReadText("editor.marker");
    EXPECT_TRUE(marker.ends_with("velkodar.cfg\n")) << marker;
    ASSERT_TRUE(WaitForLog("config read.", 15)) << ReadText("velkodar.log");
    ASSERT_TRUE(WaitForMainScreen()) << Pane();
    ExpectHeaderColumns();
    // The whole screen is the daemon's again: nothing of the editor, nothing below the list.
    const auto lines = PaneLines();
    EXPECT_EQ(Pane().find("editor screen"), std::string::npos) << Pane();
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[11].substr(0, 10), "  params :");
    for (std::size_t i = 12; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "") << "line " << i + 1;

    SendLiteral("q");
    ASSERT_TRUE(WaitForFile("rc", 20)) << Pane();
    EXPECT_EQ(ReadText("rc"), "0\n");
    // The farewell stays readable on the terminal after the end.
    EXPECT_TRUE(WaitFor({ "Goodbye.", "Hope to see you again soon :-)." })) << Pane();
}

} // namespace
