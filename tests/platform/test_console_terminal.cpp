// The terminal console end to end: console_demo runs in a tmux server of its own, keys are sent
// with send-keys and the screen is read back with capture-pane.
#include "RunCommand.h"
#include "ShellWords.h"
#include "TmuxSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Contains(const std::string& s, const std::string& part)
{
    return s.find(part) != std::string::npos;
}

// The demo on an 80x25 terminal of the given type, with its arguments.
bool StartDemo(TTmuxSession& tmux, const std::string& term, const std::string& arguments = "")
{
    // The arguments follow unquoted, so one string can hold several.
    return tmux.Start({ .Command = ShellWord(VKD_CONSOLE_DEMO) + " " + arguments,
        .Environment = { "TERM=" + term, "ASAN_OPTIONS=detect_leaks=0" } });
}

class TerminalConsole : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!TTmuxSession::Available())
            GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(StartDemo(tmux, GetParam()));
        // The demo writes "keys:" last before it starts reading, so once this shows, its first
        // lines are drawn and keys can be sent.
        ASSERT_TRUE(tmux.WaitForText("keys:")) << tmux.Capture();
    }

    TTmuxSession tmux;
};

// Ten characters, as many as the demo draws. The console stores each as one code page byte and
// sends it to the terminal as U+2500.
const std::string kRule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";

TEST_P(TerminalConsole, DrawsColouredLinesAndTheHorizontalLine)
{
    const std::string plain = tmux.Capture();
    EXPECT_EQ(plain.substr(0, plain.find('\n')), "Yellow on blue blinking red");
    EXPECT_TRUE(Contains(plain, "\n" + kRule + "\n")) << plain;

    const std::string coloured = tmux.Capture({ .Escapes = true });
    const std::string firstLine = coloured.substr(0, coloured.find('\n'));
    EXPECT_TRUE(Contains(firstLine, "\x1b[44m")) << firstLine; // blue background
    EXPECT_TRUE(Contains(firstLine, "\x1b[5m")) << firstLine; // blink
    // The demo's colours 14 and 12 are yellow and red plus 8 for bright. With eight colours the
    // bright part becomes bold beside 33 or 31; with sixteen it has codes of its own, 93 and 91.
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
    // Up, F1 and Left leave no code behind. Enter gives 13, BSpace 8, C-a 1 and Escape 27, and the
    // 1 after Escape still arrives as a key of its own, 49. The line end in the expected text
    // shows that nothing follows.
    EXPECT_TRUE(tmux.WaitForText("keys: 97 13 8 1 27 49\n")) << tmux.Capture();
}

TEST_P(TerminalConsole, SuspendHandsTheTerminalOverAndResumeRedraws)
{
    ASSERT_TRUE(tmux.SendKeys("z"));
    ASSERT_TRUE(tmux.WaitForText("in foreground")) << tmux.Capture();
    EXPECT_FALSE(Contains(tmux.Capture(), "keys:"));
    // Ends the shell's read, on which the demo is waiting. This key belongs to the shell and must
    // not reach the console, so the first code shown later is 120, for x.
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
        // Searching from the end with position 0 tests for a prefix: the demo's first line must be
        // the first line of the smaller screen.
        return s.rfind("Yellow on blue blinking red\n", 0) == 0 && Contains(s, "keys: 120\n");
    })) << tmux.Capture();
}

TEST_P(TerminalConsole, StopRestoresTheTerminalAndLeavesTheScreenAsPlainText)
{
    ASSERT_TRUE(tmux.SendKeys("x q"));
    ASSERT_TRUE(tmux.WaitForExit());
    const std::string plain = tmux.Capture({ .History = true });
    // "bye" stands on a line of its own because the demo ends the key line before writing it.
    EXPECT_TRUE(Contains(plain, "Yellow on blue blinking red\n" + kRule + "\nkeys: 120\nbye\n")) << plain;
    EXPECT_FALSE(Contains(tmux.Capture({ .Escapes = true, .History = true }), "\x1b[44m")) << "colours left behind";
}

TEST_P(TerminalConsole, ExitWithoutStopStillRestoresTheTerminal)
{
    // On e the demo calls exit() without Stop(), so the terminal can only be restored by something
    // that runs during exit. There is no "bye" either, as that code is not reached.
    ASSERT_TRUE(tmux.SendKeys("x e"));
    ASSERT_TRUE(tmux.WaitForExit());
    const std::string plain = tmux.Capture({ .History = true });
    EXPECT_TRUE(Contains(plain, "Yellow on blue blinking red\n" + kRule + "\nkeys: 120\n")) << plain;
    EXPECT_FALSE(Contains(tmux.Capture({ .Escapes = true, .History = true }), "\x1b[44m")) << "colours left behind";
}

std::string TerminalName(const ::testing::TestParamInfo<const char*>& param)
{
    // Test names may not contain a hyphen, so the terminal types cannot serve as names themselves.
    return std::string(param.param) == "screen" ? "EightColours" : "SixteenColours";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalConsole, ::testing::Values("tmux-256color", "screen"), TerminalName);

// Standard output that is no terminal, or a terminal that cannot place the cursor: plain lines.
TEST(PlainFallback, APipeGetsPlainLines)
{
    // With 0 seconds the end time has already come when the loop is first tested, so no key is
    // read. A command that fails gives an empty string and so a plain mismatch below.
    const std::string out =
        RunCommand("env TERM=xterm ASAN_OPTIONS=detect_leaks=0 " + ShellWord(VKD_CONSOLE_DEMO) + " 0 </dev/null")
            .value_or("");
    EXPECT_EQ(out, "Yellow on blue blinking red\n" + kRule + "\nkeys:\nbye\n");
}

TEST(PlainFallback, ADumbTerminalGetsPlainLines)
{
    if (!TTmuxSession::Available())
        GTEST_SKIP() << "tmux is not installed";
    TTmuxSession tmux;
    ASSERT_TRUE(StartDemo(tmux, "dumb", "0"));
    ASSERT_TRUE(tmux.WaitForExit());
    const std::string screen = tmux.Capture({ .History = true });
    // Compares the beginning only, so blank lines that the capture adds below do not matter.
    EXPECT_EQ(screen.rfind("Yellow on blue blinking red\n" + kRule + "\nkeys:\nbye\n", 0), 0u) << screen;
}

} // namespace
