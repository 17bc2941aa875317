// The daemon's main screen: header, greeting, status lines and the event list, read cell by cell
// from the memory console.
#include "ScreensFixture.h"

#include "Clock.h"
#include "DateUtils.h"
#include "UMainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

// --- Header ---

struct HeaderCase {
    // Becomes part of the test's name through the generator below, so it may hold letters and
    // digits but no blanks.
    const char* Label;
    int Debug;
    bool Logging;
    const char* Line3From2; // text of line 3 from column 2 up to column 38
    const char* LoggingText;
};

// GoogleTest finds this by the argument's type and uses it in messages; without it the struct
// would be printed as raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.Label;
}

class HeaderTest : public ScreensTest, public ::testing::WithParamInterface<HeaderCase> { };

TEST_P(HeaderTest, LinesAndColumns)
{
    const HeaderCase& c = GetParam();
    DebugTrace().DebugLevel = c.Debug;
    daemon_.Log.LoggingEnabled = c.Logging;
    AddEvents(3);
    WriteHeader(daemon_.Settings, daemon_.EventTable, daemon_.Log);

    EXPECT_EQ(Trimmed(Con().LineText(1).substr(0, 39)), "Velkodar 2.0beta3");
    EXPECT_EQ(TextFrom(1, 40), "Keys: c/e/l/m/p/q/r/s/w 'h'=help.");
    EXPECT_EQ(Trimmed(Con().LineText(2)), "No. of Events: 3");

    const std::string line3 = Con().LineText(3);
    ASSERT_EQ(line3.size(), 80u);
    EXPECT_EQ(line3[0], kHorizontalLine);
    const std::string expected2to38 =
        c.Line3From2 + std::string(37 - std::string(c.Line3From2).size(), kHorizontalLine);
    EXPECT_EQ(line3.substr(1, 37), expected2to38);
    const std::string logging = c.LoggingText;
    EXPECT_EQ(line3.substr(38, logging.size()), logging);
    EXPECT_EQ(line3.substr(38 + logging.size()), std::string(80 - 38 - logging.size(), kHorizontalLine));
}

INSTANTIATE_TEST_SUITE_P(Screens, HeaderTest,
    ::testing::Values(HeaderCase { "NoDebugLogging", 0, true, "", " Logging enabled " },
        HeaderCase { "NoDebugNoLogging", 0, false, "", " Logging disabled " },
        HeaderCase { "Debug2", 2, true, " Debug Mode Level 2 ", " Logging enabled " },
        HeaderCase { "Debug3NoLogging", 3, false, " Debug Mode Level 3 ", " Logging disabled " }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Label); });

TEST_F(ScreensTest, HeaderInInfoColourStatusInTextColourOnBackground)
{
    settings_.InfoColor = 14;
    settings_.TextColor = 10;
    // The background has three bits in a cell's attribute, so 9 loses its highest bit and becomes
    // 1.
    settings_.BackColor = 9; // acts as 1
    AddEvents(1);
    DrawHeaderAndStatus();

    EXPECT_EQ(Con().At(1, 1).Attr, Attr(14, 1));
    // The mask 0x70 compares the background bits alone, because the foreground of a blank cell
    // does not matter.
    EXPECT_EQ(Con().At(80, 2).Attr & 0x70, Attr(0, 1)); // cleared on the background
    EXPECT_EQ(Con().At(40, 3).Attr, Attr(14, 1));
    EXPECT_EQ(Con().At(1, 4).Attr, Attr(10, 1));
    EXPECT_EQ(Con().At(40, 6).Attr, Attr(10, 1));
    EXPECT_EQ(Con().At(80, 25).Attr & 0x70, Attr(0, 1)); // the whole screen has the background
}

TEST_F(ScreensTest, TextColourAboveFifteenBlinks)
{
    // A text colour of 28 splits into colour 12 and the blink flag worth 16. The background is the
    // one that the fixture sets.
    settings_.TextColor = 16 + 12;
    AddEvents(1);
    DrawHeaderAndStatus();
    EXPECT_EQ(Con().At(1, 4).Attr, Attr(12, 1, true));
}

TEST_F(ScreensTest, ModeFollowsTheScreenSettings)
{
    struct Case {
        bool Large, Small;
        int Lines;
    };
    for (const Case c : { Case { true, false, 50 }, Case { false, true, 25 }, Case { false, false, 25 } }) {
        settings_.LargeScreen = c.Large;
        settings_.SmallScreen = c.Small;
        WriteHeader(daemon_.Settings, daemon_.EventTable, daemon_.Log);
        EXPECT_EQ(Con().Lines(), c.Lines) << "large " << c.Large << " small " << c.Small;
        // The window is lines 4 to the last: text goes to line 4, the cursor stands at its (1, 1).
        EXPECT_EQ(Con().WhereX(), 1);
        EXPECT_EQ(Con().WhereY(), 1);
        Con().Write("x");
        EXPECT_EQ(Con().At(1, 4).Ch, 'x');
    }
}

TEST_F(ScreensTest, HeaderClearsWhatWasShown)
{
    WriteHeader(daemon_.Settings, daemon_.EventTable, daemon_.Log);
    Con().GotoXY(1, 10);
    Con().Write("left over");
    WriteHeader(daemon_.Settings, daemon_.EventTable, daemon_.Log);
    EXPECT_FALSE(ScreenShows("left over"));
}

// --- Greeting ---

struct GreetingCase {
    // Day comes first in the table, while EncodeDate takes the month before the day.
    int Day, Month;
    const char* Text; // with its trailing blanks
};

void PrintTo(const GreetingCase& c, std::ostream* os)
{
    *os << c.Day << "." << c.Month << ".";
}

class GreetingTest : public ScreensTest, public ::testing::WithParamInterface<GreetingCase> { };

TEST_P(GreetingTest, DayTextCoversTheRestOfTheLine)
{
    const GreetingCase& c = GetParam();
    clock_.Set(EncodeDate(2024, c.Month, c.Day) + EncodeTime(8, 0, 0));
    Con().GotoXY(1, 2);
    // The x's show which cells the greeting touches: its trailing blanks must overwrite them, and
    // cells before and after it must keep them.
    Con().Write(std::string(80, 'x'));
    WriteGreeting(40, 2);

    const std::string text = c.Text;
    const std::string line = Con().LineText(2);
    EXPECT_EQ(line.substr(0, 39), std::string(39, 'x'));
    EXPECT_EQ(line.substr(39, text.size()), text);
    // On a day without a greeting the text is empty, so this and the check of columns 1 to 39
    // together demand an untouched line.
    EXPECT_EQ(line.substr(39 + text.size()), std::string(80 - 39 - text.size(), 'x'));
}

// 25 December stands next to a greeting day and 20 March is the fixture's own date; both must
// write nothing.
INSTANTIATE_TEST_SUITE_P(Screens, GreetingTest,
    ::testing::Values(GreetingCase { 24, 12, "Merry christmas!                       " },
        GreetingCase { 1, 1, "A happy new year!                      " },
        GreetingCase { 3, 10, "Day of german union!                   " },
        GreetingCase { 13, 9, "Kelmar's birthday :-)                 " }, GreetingCase { 20, 3, "" },
        GreetingCase { 25, 12, "" }));

TEST_F(ScreensTest, HeaderShowsTheGreetingAtColumnForty)
{
    clock_.Set(EncodeDate(2024, 12, 24));
    WriteHeader(daemon_.Settings, daemon_.EventTable, daemon_.Log);
    EXPECT_EQ(TextFrom(2, 40), "Merry christmas!");
    EXPECT_EQ(Trimmed(Con().LineText(2).substr(0, 39)), "No. of Events: 0");
}

// --- Status and event list ---

TEST_F(ScreensTest, StatusLinesWithFewEvents)
{
    status_.LastEventName = "backup";
    status_.LastEventTime = "09:05";
    // A delay of 0 is worded "no delay"; the next test covers the form with minutes.
    status_.LastDelay = 0;
    AddEvents(3);
    DrawHeaderAndStatus();

    const std::string line4 = Con().LineText(4);
    EXPECT_EQ(line4.substr(0, 6), "Date: ");
    EXPECT_EQ(line4.substr(39, 6), "Time: ");
    // The label starts in column 60 and "Activity: [" is 11 characters long, which puts the
    // activity sign in column 71.
    EXPECT_EQ(line4.substr(59, 13), "Activity: [|]");
    EXPECT_EQ(Con().At(71, 4).Ch, '|');
    EXPECT_EQ(Trimmed(Con().LineText(5)), "Last event scheduled: backup at 09:05 (no delay).");
    EXPECT_EQ(Trimmed(Con().LineText(6).substr(0, 39)), "Next event: 1: ev1");
    EXPECT_EQ(TextFrom(6, 40), kSemOnly);
    EXPECT_EQ(Trimmed(Con().LineText(7).substr(0, 39)), "Event 2: ev2");
    // "Event 2: " takes nine columns, so with fewer than ten events the names start in column 10.
    EXPECT_EQ(Con().At(10, 7).Ch, 'e');
    EXPECT_EQ(TextFrom(7, 40), kSemOnly);
    EXPECT_EQ(Trimmed(Con().LineText(8).substr(0, 39)), "Event 3: ev3");
    EXPECT_EQ(Trimmed(Con().LineText(9)), "");
}

TEST_F(ScreensTest, StatusShowsTheDelayOfTheLastStart)
{
    status_.LastEventName = "mail";
    status_.LastEventTime = "23:59";
    status_.LastDelay = 5;
    AddEvents(1);
    DrawHeaderAndStatus();
    EXPECT_EQ(Trimmed(Con().LineText(5)), "Last event scheduled: mail at 23:59 (Delay 5 min.).");
}

TEST_F(ScreensTest, WithTenEventsAllNamesStartInColumnEleven)
{
    AddEvents(10);
    DrawHeaderAndStatus();
    for (int n = 2; n <= 10; ++n) {
        const int line = 5 + n;
        // From ten events on, the numbers are padded to two places: "Event  2: " is as long as
        // "Event 10: ", so the names line up in column 11.
        const std::string number = n < 10 ? " " + std::to_string(n) : std::to_string(n);
        EXPECT_EQ(Con().LineText(line).substr(0, 10), "Event " + number + ": ") << "event " << n;
        EXPECT_EQ(TextFrom(line, 11).substr(0, 2 + std::to_string(n).size()), "ev" + std::to_string(n));
        EXPECT_EQ(TextFrom(line, 40), kSemOnly);
    }
}

TEST_F(ScreensTest, WithNineEventsNamesStartInColumnTen)
{
    AddEvents(9);
    DrawHeaderAndStatus();
    EXPECT_EQ(Con().LineText(14).substr(0, 12), "Event 9: ev9");
}

TEST_F(ScreensTest, DetailViewAddsTwoLinesToEveryEventButTheFirst)
{
    status_.DetailView = true;
    TEvent& first = AddEvent("first");
    // Set just to be missed: the first event shows no details even in the detail view, so this
    // name must not appear.
    first.Program = "first.exe";
    TEvent& second = AddEvent("second");
    second.Program = "/bin/backup";
    second.Parameters = "-q all";
    second.Type = "w";
    // EDate and EDateTime are different days on purpose. The detail line shows EDate, 01/07/24,
    // and not the date of the next start.
    second.EDate = EncodeDate(2024, 1, 7);
    second.EDateTime = EncodeDate(2024, 5, 1) + EncodeTime(10, 0, 0);
    DrawHeaderAndStatus();

    EXPECT_EQ(Trimmed(Con().LineText(6).substr(0, 39)), "Next event: 1: first");
    EXPECT_EQ(Trimmed(Con().LineText(7).substr(0, 39)), "Event 2: second");
    EXPECT_EQ(Trimmed(Con().LineText(8)), "  program: /bin/backup|type:w|date:01/07/24");
    EXPECT_EQ(Trimmed(Con().LineText(9)), "  params : -q all");
    EXPECT_EQ(Trimmed(Con().LineText(10)), "");
    EXPECT_FALSE(ScreenShows("first.exe"));
}

// The start is kept as an offset because the table is built before a fixture and its clock exist;
// the test adds it to Now().
struct NextStartCase {
    const char* Label;
    TDateTime Next; // offset in days from now
    const char* SemPath;
    const char* Text;
};

void PrintTo(const NextStartCase& c, std::ostream* os)
{
    *os << c.Label;
}

class NextStartFormTest : public ScreensTest, public ::testing::WithParamInterface<NextStartCase> { };

TEST_P(NextStartFormTest, TextStandsAtColumnForty)
{
    const NextStartCase& c = GetParam();
    AddEvents(1);
    TEvent& event = AddEvent("job");
    // Events from AddEvent otherwise show the semaphore-only text, as in the tests above, and no
    // start time.
    event.RunSemOnly = false;
    event.EDateTime = Now() + c.Next;
    event.SemPath = c.SemPath;
    DrawHeaderAndStatus();
    EXPECT_EQ(Trimmed(Con().LineText(7).substr(0, 39)), "Event 2: job");
    EXPECT_EQ(TextFrom(7, 40), c.Text);
}

// Now is Wednesday 20 March 2024, 10:00, month/day/year with "/" and the 12-hour clock.
INSTANTIATE_TEST_SUITE_P(Screens, NextStartFormTest,
    ::testing::Values(NextStartCase { "Past", -1.0 - 1.0 / 24, "", "was on Tu, 03/19/2024." },
        NextStartCase { "PastSemaphore", -1.0 / 24, "go.sem", "was on We, 03/20/2024 or semaphore." },
        NextStartCase { "TodaySemaphore", 1.5 / 24, "go.sem", "at 11:30 am today or semaphore." },
        NextStartCase { "Tomorrow", 1.0, "", "at 10:00 am tomorrow." }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Label); });

struct LongNameCase {
    const char* Label;
    int Count; // events in the table
    int Position; // the event with the long name
    std::size_t NameLength;
    // The column follows from the text before the name: "Next event: 1: " is 15 characters long,
    // so the first event's name starts in 16. Later events use 10 or 11, depending on whether the
    // table has ten events.
    int NameColumn;
};

void PrintTo(const LongNameCase& c, std::ostream* os)
{
    *os << c.Label;
}

class LongNameTest : public ScreensTest, public ::testing::WithParamInterface<LongNameCase> { };

TEST_P(LongNameTest, NextStartTextOverwritesFromColumnForty)
{
    const LongNameCase& c = GetParam();
    AddEvents(c.Count);
    const std::string name = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd").substr(0, c.NameLength);
    daemon_.EventTable.At(c.Position).Name = name;
    DrawHeaderAndStatus();

    const int line = 5 + c.Position;
    // The cells from the name's start up to column 39. For the first event that is 40 - 16 = 24,
    // so a name of 24 letters fits and the 25th is overwritten by the start text.
    const std::size_t room = static_cast<std::size_t>(40 - c.NameColumn);
    EXPECT_EQ(Con().LineText(line).substr(static_cast<std::size_t>(c.NameColumn - 1), room),
        (name + std::string(room, ' ')).substr(0, room));
    EXPECT_EQ(TextFrom(line, 40), kSemOnly);
    // The next event must still begin on the line right below, which shows that the long name did
    // not wrap.
    EXPECT_EQ(Trimmed(Con().LineText(line + 1)).substr(0, 5), c.Position < c.Count ? "Event" : "");
}

INSTANTIATE_TEST_SUITE_P(Screens, LongNameTest,
    ::testing::Values(LongNameCase { "FirstFits", 3, 1, 24, 16 }, LongNameCase { "FirstReaches40", 3, 1, 25, 16 },
        LongNameCase { "Column10Fits", 3, 2, 30, 10 }, LongNameCase { "Column11Fits", 12, 2, 29, 11 },
        LongNameCase { "Column11Reaches40", 12, 2, 30, 11 }, LongNameCase { "TwoDigitsReaches40", 12, 11, 30, 11 }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Label); });

struct LongListCase {
    int Lines; // 25 or 50
    bool Detail;
    int Count;
};

void PrintTo(const LongListCase& c, std::ostream* os)
{
    *os << c.Lines << " lines, " << (c.Detail ? "detail view, " : "") << c.Count << " events";
}

class LongListTest : public ScreensTest, public ::testing::WithParamInterface<LongListCase> {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        settings_.SmallScreen = GetParam().Lines == 25;
        settings_.LargeScreen = !settings_.SmallScreen;
        status_.DetailView = GetParam().Detail;
        for (int n = 1; n <= GetParam().Count; ++n) {
            TEvent& event = AddEvent("ev" + std::to_string(n));
            event.Program = "p" + std::to_string(n);
            event.EDate = EncodeDate(2027, 1, 1);
        }
    }
    // The list's lines after "Next event", as far as they go.
    std::vector<std::string> ListLines() const
    {
        std::vector<std::string> lines;
        const int count = GetParam().Count;
        for (int n = 2; n <= count; ++n) {
            lines.push_back(AtColumn(
                "Event " + std::string(count > 9 && n < 10 ? " " : "") + std::to_string(n) + ": ev" + std::to_string(n),
                40, kSemOnly));
            if (GetParam().Detail) {
                lines.push_back("  program: p" + std::to_string(n) + "|type:f|date:01/01/27");
                lines.push_back("  params :");
            }
        }
        return lines;
    }
};

// The list stops at the window's last line: nothing scrolls, and the date, time and activity
// mark go to their places on the status line, on the screen and in the plain output.
TEST_P(LongListTest, TheListStopsAtTheWindowsLastLineAndNothingScrolls)
{
    std::string plain;
    Con().UseBackend(MakePlainBackend([&](const std::string& text) {
        plain += text;
        return true;
    }));
    clock_.Set(EncodeDate(2027, 1, 3) + EncodeTime(10, 0, 0));
    DrawHeaderAndStatus();
    ShowActivity(daemon_);
    Con().UseMemoryBackend();

    const int lines = GetParam().Lines;
    ASSERT_EQ(Con().Lines(), lines);
    const std::string status = Con().LineText(4);
    EXPECT_EQ(status.substr(0, 20), "Date: Su 01/03/27   ");
    EXPECT_EQ(status.substr(39, 13), "Time: 10:00 a");
    EXPECT_EQ(status.substr(59, 13), "Activity: [|]");
    EXPECT_EQ(Trimmed(Con().LineText(5)), "Last event scheduled: none at <no time> (no delay).");
    EXPECT_EQ(Trimmed(Con().LineText(6)), AtColumn("Next event: 1: ev1", 40, kSemOnly));
    const std::vector<std::string> list = ListLines();
    for (int line = 7; line <= lines; ++line) {
        const std::size_t index = static_cast<std::size_t>(line - 7);
        EXPECT_EQ(Trimmed(Con().LineText(line)), index < list.size() ? list[index] : "") << "line " << line;
    }

    std::vector<std::string> shown;
    for (std::size_t start = 0, end; start < plain.size(); start = end + 1) {
        end = plain.find('\n', start);
        shown.push_back(plain.substr(start, end - start));
    }
    const auto dated =
        std::find_if(shown.begin(), shown.end(), [](const std::string& l) { return l.starts_with("Date: "); });
    ASSERT_NE(dated, shown.end()) << plain;
    EXPECT_EQ(dated->substr(0, 20), "Date: Su 01/03/27   ");
    for (const std::string& line : shown)
        EXPECT_TRUE(line.find("Date: ") == std::string::npos || line.starts_with("Date: ")) << line;
    const std::size_t rows = std::min(list.size(), static_cast<std::size_t>(lines - 6));
    for (std::size_t i = 0; i < rows; ++i)
        EXPECT_NE(std::find(shown.begin(), shown.end(), list[i]), shown.end()) << list[i];
}

INSTANTIATE_TEST_SUITE_P(Screens, LongListTest,
    ::testing::Values(LongListCase { 25, false, 19 }, LongListCase { 25, false, 20 }, LongListCase { 25, false, 22 },
        LongListCase { 25, false, 99 }, LongListCase { 25, true, 7 }, LongListCase { 25, true, 8 },
        LongListCase { 25, true, 99 }, LongListCase { 50, false, 45 }, LongListCase { 50, false, 99 },
        LongListCase { 50, true, 16 }, LongListCase { 50, true, 99 }));

// Detail lines that wrap: the last one that fits ends on the window's last line, without a line
// end; nothing scrolls.
TEST_F(ScreensTest, AWrappedLineAtTheWindowsEndEndsTheListThere)
{
    status_.DetailView = true;
    const std::string program(150, 'p');
    for (int n = 1; n <= 30; ++n)
        AddEvent("ev" + std::to_string(n)).Program = program;
    DrawHeaderAndStatus();

    EXPECT_EQ(Con().LineText(4).substr(0, 6), "Date: ");
    EXPECT_EQ(Con().LineText(5).substr(0, 21), "Last event scheduled:");
    // Each event takes five lines: its line, three of the program, one of the parameters.
    EXPECT_EQ(Con().LineText(22).substr(0, 14), "Event  5: ev5 ");
    const std::string detail = "  program: " + program + "|type:f|date:12/29/99";
    EXPECT_EQ(Con().LineText(23), detail.substr(0, 80));
    EXPECT_EQ(Con().LineText(24), detail.substr(80, 80));
    EXPECT_EQ(Trimmed(Con().LineText(25)), detail.substr(160));
}

TEST_F(ScreensTest, EmptyTableShowsOnlyTheStatusLines)
{
    DrawHeaderAndStatus();
    // The whole line is compared, so an empty table shows the label with neither a name nor a
    // start text in column 40.
    EXPECT_EQ(Trimmed(Con().LineText(6)), "Next event: 1:");
    EXPECT_EQ(Trimmed(Con().LineText(7)), "");
}

} // namespace
