// The terminal console end to end: console_demo runs in a tmux server of its own, keys are sent
// with send-keys and the screen is read back with capture-pane.
#include "Clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

std::string RunForOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    std::array<char, 4096> buffer {};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

bool TmuxAvailable()
{
    return std::system("tmux -V >/dev/null 2>&1") == 0;
}

bool Contains(const std::string& s, const std::string& part)
{
    return s.find(part) != std::string::npos;
}

// A tmux server of its own, on a socket in a fresh temporary directory; killed and removed at
// the end. Its one pane runs the demo with the given TERM and arguments.
class TTmuxServer {
public:
    TTmuxServer()
    {
        char tmpl[] = "/tmp/vkdconXXXXXX";
        if (mkdtemp(tmpl) != nullptr)
            dir_ = tmpl;
    }
    ~TTmuxServer()
    {
        if (started_)
            std::system((Command() + " kill-server >/dev/null 2>&1").c_str());
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
    }
    TTmuxServer(const TTmuxServer&) = delete;
    TTmuxServer& operator=(const TTmuxServer&) = delete;

    bool Start(const std::string& term, const std::string& arguments = "")
    {
        const std::string program =
            "env TERM=" + term + " ASAN_OPTIONS=detect_leaks=0 '" + VKD_CONSOLE_DEMO + "' " + arguments;
        started_ = !dir_.empty() &&
            std::system((Command() + " -f /dev/null new-session -d -x 80 -y 25 \"" + program +
                "\" ';' set-option -g remain-on-exit on >/dev/null")
                            .c_str()) == 0;
        return started_;
    }
    std::string Command() const { return "env -u TMUX tmux -S '" + dir_.string() + "/socket'"; }
    // The visible screen, or with history the lines scrolled out of it as well.
    std::string Capture(bool escapes = false, bool history = false) const
    {
        return RunForOutput(Command() + " capture-pane -p" + (escapes ? " -e" : "") + (history ? " -S -" : ""));
    }
    bool SendKeys(const std::string& keys) const
    {
        return std::system((Command() + " send-keys " + keys).c_str()) == 0;
    }
    bool Resize(int columns, int lines) const
    {
        return std::system((Command() + " resize-window -x " + std::to_string(columns) + " -y " + std::to_string(lines))
                               .c_str()) == 0;
    }
    bool PaneDead() const { return RunForOutput(Command() + " display-message -p '#{pane_dead}'") == "1\n"; }

    // Polls the screen until the condition holds; false after about ten seconds.
    bool WaitFor(const std::function<bool(const std::string&)>& condition, bool history = false) const
    {
        for (int i = 0; i < 200; ++i) {
            if (condition(Capture(false, history)))
                return true;
            SleepMs(50);
        }
        return false;
    }
    bool WaitForText(const std::string& text) const
    {
        return WaitFor([&](const std::string& s) { return Contains(s, text); });
    }
    bool WaitForExit() const
    {
        for (int i = 0; i < 200; ++i) {
            if (PaneDead())
                return true;
            SleepMs(50);
        }
        return false;
    }

private:
    std::filesystem::path dir_;
    bool started_ = false;
};

class TerminalConsole : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!TmuxAvailable())
            GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(tmux.Start(GetParam()));
        ASSERT_TRUE(tmux.WaitForText("keys:")) << tmux.Capture();
    }

    TTmuxServer tmux;
};

const std::string kRule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";

TEST_P(TerminalConsole, DrawsColouredLinesAndTheHorizontalLine)
{
    const std::string plain = tmux.Capture();
    EXPECT_EQ(plain.substr(0, plain.find('\n')), "Yellow on blue blinking red");
    EXPECT_TRUE(Contains(plain, "\n" + kRule + "\n")) << plain;

    const std::string coloured = tmux.Capture(true);
    const std::string firstLine = coloured.substr(0, coloured.find('\n'));
    EXPECT_TRUE(Contains(firstLine, "\x1b[44m")) << firstLine; // blue background
    EXPECT_TRUE(Contains(firstLine, "\x1b[5m")) << firstLine; // blink
    if (std::string(GetParam()) == "screen") {
        EXPECT_TRUE(Contains(firstLine, "\x1b[1m")) << firstLine; // bright by bold
        EXPECT_TRUE(Contains(firstLine, "\x1b[33m")) << firstLine;
        EXPECT_TRUE(Contains(firstLine, "\x1b[31m")) << firstLine;
    } else {
        EXPECT_TRUE(Contains(firstLine, "\x1b[93m")) << firstLine; // bright yellow
        EXPECT_TRUE(Contains(firstLine, "\x1b[91m")) << firstLine; // bright red
    }
}

TEST_P(TerminalConsole, DeliversPlainKeysOnlyAndDropsCursorAndFunctionKeys)
{
    ASSERT_TRUE(tmux.SendKeys("a Up Enter BSpace F1 C-a Left Escape 1"));
    EXPECT_TRUE(tmux.WaitForText("keys: 97 13 8 1 27 49\n")) << tmux.Capture();
}

TEST_P(TerminalConsole, SuspendHandsTheTerminalOverAndResumeRedraws)
{
    ASSERT_TRUE(tmux.SendKeys("z"));
    ASSERT_TRUE(tmux.WaitForText("in foreground")) << tmux.Capture();
    EXPECT_FALSE(Contains(tmux.Capture(), "keys:"));
    ASSERT_TRUE(tmux.SendKeys("Enter"));
    EXPECT_TRUE(tmux.WaitFor([](const std::string& s) {
        return Contains(s, "Yellow on blue blinking red\n") && Contains(s, "keys:") && !Contains(s, "in foreground");
    })) << tmux.Capture();
    ASSERT_TRUE(tmux.SendKeys("x"));
    EXPECT_TRUE(tmux.WaitForText("keys: 120\n")) << tmux.Capture();
}

TEST_P(TerminalConsole, ResizeRedrawsFromTheTopLeftCorner)
{
    ASSERT_TRUE(tmux.Resize(40, 10));
    ASSERT_TRUE(tmux.SendKeys("x"));
    EXPECT_TRUE(tmux.WaitFor([](const std::string& s) {
        return s.rfind("Yellow on blue blinking red\n", 0) == 0 && Contains(s, "keys: 120\n");
    })) << tmux.Capture();
}

TEST_P(TerminalConsole, StopRestoresTheTerminalAndLeavesTheScreenAsPlainText)
{
    ASSERT_TRUE(tmux.SendKeys("x q"));
    ASSERT_TRUE(tmux.WaitForExit());
    const std::string plain = tmux.Capture(false, true);
    EXPECT_TRUE(Contains(plain, "Yellow on blue blinking red\n" + kRule + "\nkeys: 120\nbye\n")) << plain;
    EXPECT_FALSE(Contains(tmux.Capture(true, true), "\x1b[44m")) << "colours left behind";
}

TEST_P(TerminalConsole, ExitWithoutStopStillRestoresTheTerminal)
{
    ASSERT_TRUE(tmux.SendKeys("x e"));
    ASSERT_TRUE(tmux.WaitForExit());
    const std::string plain = tmux.Capture(false, true);
    EXPECT_TRUE(Contains(plain, "Yellow on blue blinking red\n" + kRule + "\nkeys: 120\n")) << plain;
    EXPECT_FALSE(Contains(tmux.Capture(true, true), "\x1b[44m")) << "colours left behind";
}

std::string TerminalName(const ::testing::TestParamInfo<const char*>& param)
{
    return std::string(param.param) == "screen" ? "EightColours" : "SixteenColours";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalConsole, ::testing::Values("tmux-256color", "screen"), TerminalName);

// Standard output that is no terminal, or a terminal that cannot place the cursor: plain lines.
TEST(PlainFallback, APipeGetsPlainLines)
{
    const std::string out =
        RunForOutput(std::string("env TERM=xterm ASAN_OPTIONS=detect_leaks=0 '") + VKD_CONSOLE_DEMO + "' 0 </dev/null");
    EXPECT_EQ(out, "Yellow on blue blinking red\n" + kRule + "\nkeys:\nbye\n");
}

TEST(PlainFallback, ADumbTerminalGetsPlainLines)
{
    if (!TmuxAvailable())
        GTEST_SKIP() << "tmux is not installed";
    TTmuxServer tmux;
    ASSERT_TRUE(tmux.Start("dumb", "0"));
    ASSERT_TRUE(tmux.WaitForExit());
    const std::string screen = tmux.Capture(false, true);
    EXPECT_EQ(screen.rfind("Yellow on blue blinking red\n" + kRule + "\nkeys:\nbye\n", 0), 0u) << screen;
}

} // namespace
