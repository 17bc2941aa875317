/*
 * Checks the console's screen model without a terminal: text, windows, colours and keys go in
 * through TConsole and are read back as cells or lines. The ConsoleModel fixture supplies the
 * console; a recording backend shows which calls the console passes on, and the PlainConsole
 * fixture puts in the line-writing backend so that its output lands in a string. Two coordinate
 * systems meet in the checks: GotoXY, WhereX and WhereY count from the window's corner, At and
 * LineText from the screen's, both starting at 1.
 */
#include "Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Trimmed(std::string text)
{
    // For text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole string
    // goes. For "ab  " it gives 1, and erasing starts at 2.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A fresh console of 25 lines, light grey on black, in memory.
class ConsoleModel : public ::testing::Test {
protected:
    void SetUp() override { con.SetMode(25); }

    std::string Line(int y) const { return Trimmed(con.LineText(y)); }
    void FillScreen(char ch)
    {
        for (int y = 1; y <= con.Lines(); ++y) {
            con.GotoXY(1, y);
            // Filling column 80 wraps at once, which on the last line would scroll the screen, so
            // that line gets 79 characters and its last cell stays blank.
            con.Write(std::string(y == con.Lines() ? 79 : 80, ch));
        }
        con.GotoXY(1, 1);
    }

    TConsole con;
};

TEST_F(ConsoleModel, CursorPositionsAreRelativeToTheWindow)
{
    // The window is 36 columns by 7 lines, so its bottom-right corner is 36,7 in its own
    // coordinates.
    con.Window(5, 4, 40, 10);
    EXPECT_EQ(con.WhereX(), 1);
    EXPECT_EQ(con.WhereY(), 1);
    con.Write("ab");
    EXPECT_EQ(con.At(5, 4).Ch, 'a');
    EXPECT_EQ(con.At(6, 4).Ch, 'b');
    EXPECT_EQ(con.WhereX(), 3);

    struct Move {
        int x, y;
        int whereX, whereY; // after the move
    };
    // The order matters: an ignored move leaves the cursor at 36,7 from the row before, and the
    // last row shows that moves still work afterwards.
    const std::vector<Move> moves = {
        { 3, 2, 3, 2 }, // inside
        { 36, 7, 36, 7 }, // the window's bottom-right corner
        { 0, 1, 36, 7 }, // left of the window: ignored
        { 37, 1, 36, 7 }, // right of it
        { 1, 8, 36, 7 }, // below it
        { 1, 0, 36, 7 }, // above it
        { 1, 1, 1, 1 },
    };
    for (const auto& m : moves) {
        con.GotoXY(m.x, m.y);
        EXPECT_EQ(con.WhereX(), m.whereX) << m.x << "," << m.y;
        EXPECT_EQ(con.WhereY(), m.whereY) << m.x << "," << m.y;
    }
    con.GotoXY(3, 2);
    con.Write("x");
    EXPECT_EQ(con.At(7, 5).Ch, 'x');
}

TEST_F(ConsoleModel, AWindowThatDoesNotFitTheScreenIsIgnored)
{
    con.Window(1, 4, 80, 25);
    con.GotoXY(2, 2);
    // One broken rule for each row: left below 1, right past 80, bottom past the 25 lines, left
    // past right, top past bottom.
    const std::vector<std::vector<int>> rejected = { { 0, 1, 80, 25 }, { 1, 1, 81, 25 }, { 1, 1, 80, 26 },
        { 10, 1, 9, 25 }, { 1, 5, 80, 4 } };
    for (const auto& w : rejected) {
        con.Window(w[0], w[1], w[2], w[3]);
        EXPECT_EQ(con.WhereX(), 2) << w[0] << "," << w[1] << "," << w[2] << "," << w[3];
        EXPECT_EQ(con.WhereY(), 2);
    }
    con.ClrScr();
    con.Write("x");
    EXPECT_EQ(con.At(1, 4).Ch, 'x');
}

TEST_F(ConsoleModel, ClearScreenFillsOnlyTheWindowInTheAttributeAndHomesTheCursor)
{
    FillScreen('#');
    con.Window(10, 5, 20, 8);
    con.GotoXY(4, 3);
    con.TextBackground(1);
    con.TextColor(14);
    con.ClrScr();
    EXPECT_EQ(con.WhereX(), 1);
    EXPECT_EQ(con.WhereY(), 1);
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            const bool inside = x >= 10 && x <= 20 && y >= 5 && y <= 8;
            // The attribute holds the background in the high half and the foreground in the low
            // one: 1 * 16 + 14 = 0x1E. Cells outside keep 0x07, the colours they were filled in.
            const TCell expected = inside ? TCell { ' ', 0x1E } : TCell { '#', 0x07 };
            if (y == 25 && x == 80)
                continue; // never written
            ASSERT_EQ(con.At(x, y), expected) << x << "," << y;
        }
}

TEST_F(ConsoleModel, ClearToEndOfLineStopsAtTheWindowsRightEdge)
{
    FillScreen('#');
    con.Window(1, 4, 30, 25);
    con.GotoXY(5, 2);
    con.TextBackground(4);
    con.ClrEol();
    EXPECT_EQ(con.WhereX(), 5);
    EXPECT_EQ(con.WhereY(), 2);
    EXPECT_EQ(con.LineText(5), std::string(4, '#') + std::string(26, ' ') + std::string(50, '#'));
    EXPECT_EQ(con.At(4, 5), (TCell { '#', 0x07 }));
    EXPECT_EQ(con.At(5, 5), (TCell { ' ', 0x47 }));
    EXPECT_EQ(con.At(30, 5), (TCell { ' ', 0x47 }));
    EXPECT_EQ(con.At(31, 5), (TCell { '#', 0x07 }));
    EXPECT_EQ(Line(4), std::string(80, '#'));
}

TEST_F(ConsoleModel, TextWrapsAtTheWindowsRightEdgeToItsLeftColumn)
{
    // The window is ten columns wide, so of thirteen characters three go to its second line and
    // leave the cursor in column 4.
    con.Window(11, 3, 20, 10);
    con.Write("0123456789abc");
    EXPECT_EQ(Line(3), std::string(10, ' ') + "0123456789");
    EXPECT_EQ(Line(4), std::string(10, ' ') + "abc");
    EXPECT_EQ(con.WhereX(), 4);
    EXPECT_EQ(con.WhereY(), 2);
    // Seven more characters fill columns 4 to 10 exactly.
    con.Write("defghij");
    EXPECT_EQ(con.WhereX(), 1) << "filling the last column wraps at once";
    EXPECT_EQ(con.WhereY(), 3);
}

TEST_F(ConsoleModel, LineEndGoesToColumnOneOfTheNextWindowLine)
{
    con.Window(5, 2, 40, 25);
    con.GotoXY(10, 3);
    con.Write("a\nb");
    EXPECT_EQ(con.At(14, 4).Ch, 'a');
    EXPECT_EQ(con.At(5, 5).Ch, 'b');
    con.WriteLn("cd");
    EXPECT_EQ(con.WhereX(), 1);
    EXPECT_EQ(con.WhereY(), 5);
    // The carriage return goes back to the window's first column, not the screen's, and Q replaces
    // x. The backspace moves left without erasing, so R then replaces Q.
    con.Write("xyz\rQ\bR");
    EXPECT_EQ(Trimmed(con.LineText(6)), "    Ryz");
}

TEST_F(ConsoleModel, ScrollingMovesOnlyTheWindow)
{
    FillScreen('#');
    // Three lines of eleven columns: the third line end already scrolls "one" out, before "four"
    // is written.
    con.Window(10, 4, 20, 6);
    con.TextBackground(2);
    con.ClrScr();
    con.WriteLn("one");
    con.WriteLn("two");
    con.WriteLn("three");
    con.Write("four");
    for (int y : { 1, 2, 3, 7, 24 })
        EXPECT_EQ(Line(y), std::string(80, '#')) << y;
    const std::string side(9, '#');
    // The 21 characters are nine columns left of the window, its eleven columns and the first
    // column to its right, so a scroll reaching past either edge would show.
    EXPECT_EQ(con.LineText(4).substr(0, 21), side + "two        #");
    EXPECT_EQ(con.LineText(5).substr(0, 21), side + "three      #");
    EXPECT_EQ(con.LineText(6).substr(0, 21), side + "four       #");
    EXPECT_EQ(con.At(14, 6), (TCell { ' ', 0x27 })) << "the new line is blank in the attribute";
    EXPECT_EQ(con.WhereY(), 3);

    con.WriteLn();
    // The line end before this has scrolled once, leaving "three", "four" and a blank line. The
    // eleven characters fill that blank line and scroll again, so "three" goes too.
    con.Write(std::string(11, 'x')); // fills the last line: scrolls at once
    EXPECT_EQ(con.LineText(4).substr(9, 11), "four       ");
    EXPECT_EQ(con.LineText(5).substr(9, 11), std::string(11, 'x'));
    EXPECT_EQ(con.WhereX(), 1);
    EXPECT_EQ(con.WhereY(), 3);
}

TEST_F(ConsoleModel, AListLongerThanTheWindowScrollsTheStatusAway)
{
    con.GotoXY(1, 3);
    con.Write(std::string(80, kHorizontalLine));
    con.Window(1, 4, 80, 25);
    for (int n = 1; n <= 30; ++n)
        con.WriteLn("Event " + std::to_string(n));
    EXPECT_EQ(con.LineText(3), std::string(80, kHorizontalLine));
    EXPECT_EQ(Line(4), "Event 10");
    EXPECT_EQ(Line(24), "Event 30");
    EXPECT_EQ(Line(25), "");
}

TEST_F(ConsoleModel, ColoursGiveForegroundBlinkAndBackground)
{
    struct Case {
        int foreground, background;
        std::uint8_t attr;
    };
    // A foreground of 30 is 14 + 16, so 0x80 for blink, 0x10 for the background and 0x0E add up to
    // 0x9E. Adding 128 sets the same blink bit: 4 + 128 gives 0x84. A background of 9 loses its 8
    // and becomes 1.
    const std::vector<Case> cases = {
        { 7, 0, 0x07 }, { 14, 1, 0x1E }, { 15, 7, 0x7F }, { 14 + 16, 1, 0x9E }, // 16 adds blink
        { 4 + 128, 0, 0x84 }, { 0, 9, 0x10 }, { 12, 15, 0x7C }, { 3, 8, 0x03 }, // 8-15 act as 0-7
    };
    for (const auto& c : cases) {
        // Homes the cursor, so that each case writes its character at 1,1.
        con.ClrScr();
        con.TextBackground(c.background);
        con.TextColor(c.foreground);
        EXPECT_EQ(con.TextAttr(), c.attr) << c.foreground << " on " << c.background;
        con.Write("x");
        EXPECT_EQ(con.At(1, 1), (TCell { 'x', c.attr })) << c.foreground << " on " << c.background;
    }
}

TEST_F(ConsoleModel, ColourCallsKeepTheOtherHalf)
{
    con.TextBackground(9);
    con.TextColor(14 + 128);
    EXPECT_EQ(con.TextAttr(), 0x9E);
    // From 0x9E the blink bit 0x80 and the foreground 0x0E stay, and the new background adds 0x30:
    // 0xBE.
    con.TextBackground(3);
    EXPECT_EQ(con.TextAttr(), 0xBE) << "background keeps foreground and blink";
    con.TextColor(2);
    EXPECT_EQ(con.TextAttr(), 0x32) << "foreground keeps background, blink goes";
}

TEST_F(ConsoleModel, ModeOfFiftyLinesClearsTheWholeScreen)
{
    // A small window is in force when the mode changes, so the checks below also show that SetMode
    // goes back to the full screen.
    con.Window(1, 4, 80, 25);
    con.Write("old");
    con.TextBackground(1);
    con.SetMode(50);
    EXPECT_EQ(con.Lines(), 50);
    EXPECT_EQ(con.WhereX(), 1);
    EXPECT_EQ(con.WhereY(), 1);
    EXPECT_EQ(con.At(1, 4), (TCell { ' ', 0x17 }));
    EXPECT_EQ(con.At(80, 50), (TCell { ' ', 0x17 }));
    con.GotoXY(1, 50);
    con.Write("last");
    EXPECT_EQ(Line(50), "last");
    EXPECT_EQ(con.WhereY(), 50);

    con.SetMode(25);
    EXPECT_EQ(con.Lines(), 25);
    // A line past the bottom reads as empty text; it is not an error.
    EXPECT_EQ(con.LineText(26), "");
    con.SetMode(43);
    EXPECT_EQ(con.Lines(), 25) << "no other mode";
}

TEST_F(ConsoleModel, GotoBackOverTextOverwritesIt)
{
    con.Write("a name that reaches past column forty....");
    // The text has 41 characters, so writing from column 40 replaces its last two dots and leaves
    // the 39 before them.
    con.GotoXY(40, 1);
    con.WriteLn("Mon 10:00");
    EXPECT_EQ(Line(1), "a name that reaches past column forty..Mon 10:00");
    EXPECT_EQ(con.WhereY(), 2);
}

TEST_F(ConsoleModel, Utf8TextTakesOneCellPerCharacter)
{
    struct Case {
        std::string text;
        std::string cells;
    };
    // The literal of the third case is split because a hex escape takes in every hex digit that
    // follows, and would swallow the 1.
    const std::vector<Case> cases = {
        { "M\xc3\xbcller", "M\x81ller" }, // a letter of the code page
        { "\xe2\x94\x80-", "\xc4-" }, // the horizontal line itself
        { "\xe2\x82\xac"
          "1",
            "?1" }, // no such character in the code page
        { std::string(3, kHorizontalLine) + "x", "\xc4\xc4\xc4x" }, // code page bytes stay
        { "\xc0\xaf", "\xc0\xaf" }, // an overlong form is no character
        { "a\xe2\x94", "a\xe2\x94" }, // cut short at the end
    };
    for (const auto& c : cases) {
        con.ClrScr();
        con.Write(c.text);
        // Comparing one cell more than expected, which must be blank, catches a character that
        // took up too many cells.
        EXPECT_EQ(con.LineText(1).substr(0, c.cells.size() + 1), c.cells + " ") << c.text;
        EXPECT_EQ(con.WhereX(), static_cast<int>(c.cells.size()) + 1) << c.text;
    }
}

TEST_F(ConsoleModel, KeysComeFromTheQueueInOrder)
{
    EXPECT_FALSE(con.KeyPressed());
    // With no key waiting ReadKey does not block; it returns 0.
    EXPECT_EQ(con.ReadKey(), 0);
    con.PushKey('q');
    con.PushKey('\r');
    EXPECT_TRUE(con.KeyPressed());
    EXPECT_EQ(con.ReadKey(), 'q');
    EXPECT_EQ(con.ReadKey(), '\r');
    EXPECT_FALSE(con.KeyPressed());
    con.PushKey('x');
    con.UseMemoryBackend();
    EXPECT_FALSE(con.KeyPressed()) << "a new backend starts without keys";
}

// Records what the console hands to its backend.
class TRecordingBackend : public IConsoleBackend {
public:
    // The log is kept outside the backend, so that a test can still read the counts after the
    // console has replaced that backend.
    struct TLog {
        int starts = 0, stops = 0, modes = 0, suspends = 0, resumes = 0;
        std::vector<int> keys;
    };
    explicit TRecordingBackend(TLog& log, bool ownsTerminal = false)
        : log_(log)
        , owns_(ownsTerminal)
    {
    }
    void Start(const TScreen&) override { ++log_.starts; }
    void ModeChanged(const TScreen&) override { ++log_.modes; }
    void Suspend() override { ++log_.suspends; }
    void Resume(const TScreen&) override { ++log_.resumes; }
    void Stop(const TScreen&) override { ++log_.stops; }
    bool OwnsTerminal() const override { return owns_; }
    int PollKey() override
    {
        // -1 stands for no key. Keys are passed as int, so that a byte such as 200 cannot be taken
        // for it.
        if (log_.keys.empty())
            return -1;
        const int key = log_.keys.front();
        log_.keys.erase(log_.keys.begin());
        return key;
    }

private:
    TLog& log_;
    bool owns_;
};

TEST_F(ConsoleModel, BackendKeysJoinTheQueueBehindPushedOnes)
{
    TRecordingBackend::TLog log;
    con.UseBackend(std::make_unique<TRecordingBackend>(log));
    log.keys = { 'a', 200 };
    // Pushed after the backend's keys were set, yet it is read first: the console's own queue goes
    // before what the backend has to offer.
    con.PushKey('z');
    EXPECT_EQ(con.ReadKey(), 'z');
    EXPECT_EQ(con.ReadKey(), 'a');
    // Where char is signed, byte 200 comes back negative; the cast restores its value.
    EXPECT_EQ(static_cast<unsigned char>(con.ReadKey()), 200);
    EXPECT_EQ(con.ReadKey(), 0);
}

TEST_F(ConsoleModel, StopIsCalledOnceAndSuspendResumeReachTheBackend)
{
    TRecordingBackend::TLog log;
    con.UseBackend(std::make_unique<TRecordingBackend>(log));
    EXPECT_EQ(log.starts, 1);
    con.SetMode(50);
    EXPECT_EQ(log.modes, 1);
    con.Suspend();
    con.Resume();
    EXPECT_EQ(log.suspends, 1);
    EXPECT_EQ(log.resumes, 1);
    con.Stop();
    con.Stop();
    EXPECT_EQ(log.stops, 1);
    // Stopping ends the backend's part only: the screen model goes on taking text.
    con.Write("still kept");
    EXPECT_EQ(Line(1), "still kept");

    TRecordingBackend::TLog next;
    con.UseBackend(std::make_unique<TRecordingBackend>(next));
    EXPECT_EQ(log.stops, 1) << "a stopped backend is not stopped again";
    con.UseMemoryBackend();
    EXPECT_EQ(next.stops, 1) << "a running backend is stopped when replaced";
}

// The plain backend, writing into a string.
class PlainConsole : public ConsoleModel {
protected:
    void SetUp() override
    {
        // The lambda captures the fixture, so a test can change writable at any point and the next
        // write sees it. Returning false is how the writer reports that text could not be written.
        con.UseBackend(MakePlainBackend([this](const std::string& text) {
            if (!writable)
                return false;
            out += text;
            return true;
        }));
        con.SetMode(25);
    }
    std::string out;
    bool writable = true;
};

TEST_F(PlainConsole, WritesEachCompletedLineTrimmed)
{
    con.TextColor(14);
    con.WriteLn("Velkodar version 2.0beta3.   ");
    // A line without its end is held back, since later writes may still change it.
    con.Write("init...");
    EXPECT_EQ(out, "Velkodar version 2.0beta3.\n");
    con.WriteLn();
    EXPECT_EQ(out, "Velkodar version 2.0beta3.\ninit...\n");
}

TEST_F(PlainConsole, ACountdownRewritingItsLineGivesOneLine)
{
    con.Write("waiting...");
    for (int s = 30; s >= 25; --s) {
        // "waiting..." fills columns 1 to 10, so each of the six passes overwrites the number from
        // column 11. The line is written when it ends, with the last number, 25.
        con.GotoXY(11, 1);
        con.Write(std::to_string(s) + " seconds.  ");
    }
    EXPECT_EQ(out, "");
    con.WriteLn();
    EXPECT_EQ(out, "waiting...25 seconds.\n");
}

TEST_F(PlainConsole, WrappedAndScrolledLinesAreWrittenWholeInUtf8)
{
    con.Window(1, 24, 80, 25);
    // The first 80 characters are completed by the wrap. The other five stay open and are joined
    // by the text of the next call, before the window scrolls.
    con.Write(std::string(85, 'a'));
    con.WriteLn(std::string(3, kHorizontalLine) + " M\xc3\xbcller");
    con.WriteLn("third");
    EXPECT_EQ(out, std::string(80, 'a') + "\naaaaa\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80 M\xc3\xbcller\nthird\n");
}

TEST_F(PlainConsole, StopWritesALineBegunButNotEnded)
{
    con.WriteLn("done");
    con.Write("Terminating   ");
    con.Stop();
    // The first call has already written the open line, so the second must add nothing.
    con.Stop();
    EXPECT_EQ(out, "done\nTerminating\n");
}

TEST_F(PlainConsole, StopAfterALineEndWritesNothingMore)
{
    con.WriteLn("done");
    // The cursor now stands on a new, still empty line, which must not come out as a blank one.
    con.Stop();
    EXPECT_EQ(out, "done\n");
    EXPECT_FALSE(con.KeyPressed());
}

TEST_F(PlainConsole, LinesPlacedByCursorMovesAreWrittenOnceDrawnAndOnlyWhenChanged)
{
    // While lines are held, jumping about on them writes nothing; the text collects in the screen
    // model until ShowLines.
    con.HoldLines(true);
    con.Write("Velkodar");
    con.GotoXY(40, 1);
    con.Write("Keys");
    con.GotoXY(1, 2);
    con.Write(std::string(80, '-')); // the wrap completes no line while held
    con.GotoXY(39, 2);
    con.Write(" Logging ");
    con.HoldLines(false);
    EXPECT_EQ(out, "");
    con.ShowLines(1, 2);
    const std::string header =
        "Velkodar" + std::string(31, ' ') + "Keys\n" + std::string(38, '-') + " Logging " + std::string(33, '-') + "\n";
    EXPECT_EQ(out, header);
    con.ShowLines(1, 2);
    EXPECT_EQ(out, header) << "an unchanged line is not written again";
    con.GotoXY(40, 1);
    con.Write("Help");
    con.ShowLines(1, 2);
    EXPECT_EQ(out, header + "Velkodar" + std::string(31, ' ') + "Help\n");
}

TEST_F(PlainConsole, ShowLinesCountsInTheWindow)
{
    con.Window(1, 4, 80, 25);
    con.Write("Date: x");
    con.ShowLines(1, 1);
    EXPECT_EQ(out, "Date: x\n");
    EXPECT_EQ(con.LineText(4).substr(0, 7), "Date: x");
}

TEST_F(PlainConsole, OutputThatCannotBeWrittenIsDroppedForGood)
{
    con.WriteLn("one");
    EXPECT_FALSE(con.OutputLost());
    writable = false;
    con.WriteLn("two");
    EXPECT_TRUE(con.OutputLost());
    // Writing would succeed again from here, but one failure has ended the output: neither a
    // completed line nor ShowLines brings it back.
    writable = true;
    con.WriteLn("three");
    con.ShowLines(1, 1);
    EXPECT_EQ(out, "one\n");
    EXPECT_TRUE(con.OutputLost());
    EXPECT_EQ(con.LineText(3).substr(0, 5), "three") << "the screen model goes on";
}

} // namespace
