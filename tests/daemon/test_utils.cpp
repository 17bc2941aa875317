/*
 * Checks text helpers, a file deletion that reports on the screen, and console routines that wait
 * for keys. The console tests queue keys in Con() or schedule them on the simulated clock, call
 * the routine, then compare its result, the screen lines and the time passed. Because that time is
 * simulated, waits are checked to the exact millisecond.
 */
#include "DaemonFixture.h"

#include "Console.h"
#include "Sessions.h"
#include "UPrompts.h"
#include "UUtils.h"

#include <filesystem>

namespace {

TEST(TextRoutines, TwoDigitsUpperAndReverse)
{
    // Two is a least width, not a limit: 100 keeps three digits, and -5 already fills two places
    // with its sign, so no zero is added.
    const std::vector<std::pair<int, std::string>> digits = { { 7, "07" }, { 0, "00" }, { 45, "45" }, { 100, "100" },
        { -5, "-5" } };
    for (const auto& [n, text] : digits)
        EXPECT_EQ(TwoDigits(n), text) << n;
    EXPECT_EQ(UpperStr("abc-XyZ 1"), "ABC-XYZ 1");
    EXPECT_EQ(UpperStr("\xe4\xf6"), "\xe4\xf6"); // letters beyond ASCII stay
    EXPECT_EQ(ReverseStr(""), "");
    EXPECT_EQ(ReverseStr("abc"), "cba");
}

class FileRoutines : public DaemonFixture { };

TEST_F(FileRoutines, DeleteFileVerboseReportsBySystemCode)
{
    WriteFile("x", "1");
    DeleteFileVerbose(PathOf("x"));
    EXPECT_FALSE(std::filesystem::exists(PathOf("x")));
    // Both error texts looked for below begin with these letters, so their absence shows that a
    // successful deletion says nothing.
    EXPECT_FALSE(ScreenShows("Dos"));

    // The file is now missing from a directory that exists, which gives code 2; a missing
    // directory gives the other text.
    DeleteFileVerbose(PathOf("x"));
    EXPECT_TRUE(ScreenShows("DosDelete error: return code = 2"));
    DeleteFileVerbose(PathOf("nodir/x"));
    EXPECT_TRUE(ScreenShows("DosDelete: no files to delete."));
}

class ConsoleRoutines : public DaemonFixture { };

TEST_F(ConsoleRoutines, CountdownEndsOnAKeyAndLeavesItsNumber)
{
    Con().GotoXY(1, 5);
    const auto start = clock_.NowMs();
    // Times count in days, so 5.0 / 86400 is five seconds; the key arrives while Countdown is
    // already waiting.
    clock_.At(Now() + 5.0 / 86400, [] { Con().PushKey('x'); });
    EXPECT_EQ(Countdown(daemon_.CheckBreak, 30), 'x');
    EXPECT_EQ(clock_.NowMs() - start, 5000); // the key ends the wait at once
    // 30 less the 5 seconds passed leaves 25. Rows count from 1 and ScreenLines from 0, so row 5
    // is index 4.
    EXPECT_EQ(ScreenLines()[4], "25 seconds.");
    EXPECT_EQ(Con().WhereY(), 6);
}

TEST_F(ConsoleRoutines, CountdownWithoutKeyTakesItsTimeAndGivesABlank)
{
    const auto before = clock_.NowMs();
    EXPECT_EQ(Countdown(daemon_.CheckBreak, 2), ' ');
    EXPECT_EQ(clock_.NowMs() - before, 2000);
    EXPECT_TRUE(ScreenShows("0 seconds."));
    const auto zero = clock_.NowMs();
    EXPECT_EQ(Countdown(daemon_.CheckBreak, 0), ' ');
    EXPECT_EQ(clock_.NowMs(), zero);
}

struct TimedCase {
    std::string keys;
    std::string text;
    std::int64_t ms; // simulated time the input took
};

TEST_F(ConsoleRoutines, ReadLineTimedTakesPrintablesEnterAndBackspace)
{
    const std::vector<TimedCase> cases = {
        { "3", "3", 10000 }, // no Enter: the time runs out
        { "12\r", "12", 0 }, // Enter after two keys typed ahead: no wait at all
        { "\b\b7\r", "7", 0 }, // Backspace at the start does nothing
        { "45\b6\r", "46", 0 }, { "\r", "", 0 }, { "\x01x\r", "x", 0 }, // control codes are not taken
    };
    for (const auto& c : cases) {
        Con().ClrScr();
        Con().Write("No: ");
        for (char k : c.keys)
            Con().PushKey(k);
        clock_.OnSleep(nullptr);
        const auto before = clock_.NowMs();
        // The old content must be replaced even when Enter comes alone and the result is empty.
        std::string text = "junk";
        ReadLineTimed(daemon_.CheckBreak, text, 10);
        EXPECT_EQ(text, c.text) << c.keys;
        EXPECT_EQ(clock_.NowMs() - before, c.ms) << c.keys;
        std::string shown = "No: " + c.text;
        // The screen lines are compared without trailing blanks, so an empty input expects "No:"
        // and not "No: ".
        shown.erase(shown.find_last_not_of(' ') + 1);
        EXPECT_EQ(ScreenLines()[0], shown) << c.keys;
    }
}

TEST_F(ConsoleRoutines, ShowMessageWaitClearsTheRestOfTheLine)
{
    Con().Write("0123456789");
    Con().GotoXY(3, 1);
    const auto before = clock_.NowMs();
    // Writing starts at column 3, so "01" stays, "ab" covers "23" and the rest is cleared. The 3
    // is in milliseconds, while Countdown takes seconds.
    ShowMessageWait(daemon_.CheckBreak, "ab", 3);
    EXPECT_EQ(ScreenLines()[0], "01ab");
    EXPECT_EQ(clock_.NowMs() - before, 3);
    EXPECT_EQ(Con().WhereY(), 2);
}

} // namespace
