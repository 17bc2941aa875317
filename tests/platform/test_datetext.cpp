// Date and time text of both programs under several country settings.
#include "Clock.h"
#include "DateText.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// Month-day-year, "/", ":", 12-hour clock "am"/"pm", no leading zero.
const TCountrySettings kDefaults {};
// Day-month-year with ".", 24-hour clock with leading zero.
const TCountrySettings kGerman24 { '.', ':', 1, true, true, "vorm.", "nachm." };
// Day-month-year with ".", time separator ".", 12-hour clock with marks of their own.
const TCountrySettings kGerman12 { '.', '.', 1, false, false, "vorm.", "nachm." };
// Year-month-day with "-", 12-hour clock "AM"/"PM" with leading zero.
const TCountrySettings kIso12 { '-', ':', 2, true, false, "AM", "PM" };
// Day-month-year with "/".
const TCountrySettings kBritish { '/', ':', 1, false, true, "am", "pm" };
// A blank between the numbers of a date.
const TCountrySettings kBlankDate { ' ', ':', 1, true, true, "am", "pm" };
// A blank between the numbers of a time, on the 12-hour clock.
const TCountrySettings kBlankTime { '/', ' ', 0, false, false, "am", "pm" };

struct TMoment {
    int Year, Month, Day, Hour, Minute, Second;
};

// Whole days plus a fraction of a day: the sum also holds for years before day zero, such as 812,
// where the day number is negative.
TDateTime DaemonMoment(const TMoment& m)
{
    return EncodeDate(m.Year, m.Month, m.Day) + EncodeTime(m.Hour, m.Minute, m.Second);
}

// Comparing whole milliseconds keeps tiny floating-point differences between a computed and a
// parsed fraction from failing a test.
std::int64_t Ms(TDateTime value)
{
    return DateTimeToMs(value);
}

// Setup values are long double days, so 86400000 milliseconds make one. Rounding instead of
// truncating keeps 9:05, held as 32700/86400 of a day, at 32700000 even if the stored fraction is
// slightly low.
std::int64_t SetupMs(TSetupDateTime value)
{
    return static_cast<std::int64_t>(std::llround(value * 86400000.0L));
}

// Pins the clock in the middle of 2024 so the current year and century are known.
class DateTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before SetClock: read afterwards, it would save the test clock itself, and
        // TearDown would leave a pointer to a destroyed fixture installed.
        saved_ = &Clock();
        clock_.Set(EncodeDate(2024, 6, 15) + EncodeTime(10, 0, 0));
        SetClock(&clock_);
    }
    // The clock is shared by the whole process and clock_ dies with the fixture, so the earlier
    // clock goes back before that.
    void TearDown() override { SetClock(saved_); }

    TTestClock clock_;
    IClock* saved_ = nullptr;
};

// ---- writers of both programs

struct TWriteCase {
    const char* Name;
    TCountrySettings Settings;
    TMoment Moment;
    const char* DaemonDate;
    // Also the expected SetupTimeText. On the 12-hour clock both hour 0 and hour 12 are written as
    // 12. Only the hour's leading zero depends on the settings; minutes and seconds have two
    // digits.
    const char* DaemonTime;
    // A time of exactly midnight is left out: 2024-04-01 0:00:00 gives "04/01/24", one second
    // later "04/01/24 12:00:01 am".
    const char* DaemonDateTime;
    // Hours and minutes are joined by ":" whatever the time separator is: kGerman12 writes
    // "9.05.07 nachm." in full but "9:05 nachm." here.
    const char* ShortTime;
    // The year is padded to four digits, so 812 becomes "0812". SetupDateText is held to the same
    // text.
    const char* Date4;
    // Unlike DaemonDateTime, this keeps the time at midnight: "04/01/2024 12:00:00 am".
    const char* SetupDateTime;
};

// A row needs a year of 100 or later. Both readers move smaller years into a century even when
// written with four digits, so year 99, written "0099", would not survive the tests that read the
// text back.
const std::vector<TWriteCase> kWriteCases = {
    { "defaults evening", kDefaults, { 2024, 3, 24, 21, 5, 7 }, "03/24/24", "9:05:07 pm", "03/24/24 9:05:07 pm",
        "9:05 pm", "03/24/2024", "03/24/2024 9:05:07 pm" },
    { "defaults midnight", kDefaults, { 2024, 4, 1, 0, 0, 0 }, "04/01/24", "12:00:00 am", "04/01/24", "12:00 am",
        "04/01/2024", "04/01/2024 12:00:00 am" },
    { "defaults noon", kDefaults, { 2024, 4, 1, 12, 30, 0 }, "04/01/24", "12:30:00 pm", "04/01/24 12:30:00 pm",
        "12:30 pm", "04/01/2024", "04/01/2024 12:30:00 pm" },
    { "defaults one second past midnight", kDefaults, { 2024, 4, 1, 0, 0, 1 }, "04/01/24", "12:00:01 am",
        "04/01/24 12:00:01 am", "12:00 am", "04/01/2024", "04/01/2024 12:00:01 am" },
    { "24 hour leading zero", kGerman24, { 2024, 3, 24, 21, 5, 7 }, "24.03.24", "21:05:07", "24.03.24 21:05:07",
        "21:05", "24.03.2024", "24.03.2024 21:05:07" },
    { "24 hour morning", kGerman24, { 2024, 3, 24, 9, 0, 0 }, "24.03.24", "09:00:00", "24.03.24 09:00:00", "09:00",
        "24.03.2024", "24.03.2024 09:00:00" },
    { "24 hour midnight", kGerman24, { 2024, 3, 24, 0, 0, 0 }, "24.03.24", "00:00:00", "24.03.24", "00:00",
        "24.03.2024", "24.03.2024 00:00:00" },
    { "marks of their own", kGerman12, { 2024, 3, 24, 21, 5, 7 }, "24.03.24", "9.05.07 nachm.",
        "24.03.24 9.05.07 nachm.", "9:05 nachm.", "24.03.2024", "24.03.2024 9.05.07 nachm." },
    { "year month day", kIso12, { 2024, 3, 24, 9, 5, 7 }, "24-03-24", "09:05:07 AM", "24-03-24 09:05:07 AM", "09:05 AM",
        "2024-03-24", "2024-03-24 09:05:07 AM" },
    { "year month day, early year", kIso12, { 2009, 1, 2, 23, 59, 59 }, "09-01-02", "11:59:59 PM",
        "09-01-02 11:59:59 PM", "11:59 PM", "2009-01-02", "2009-01-02 11:59:59 PM" },
    { "blank date separator", kBlankDate, { 2024, 3, 24, 21, 5, 7 }, "24 03 24", "21:05:07", "24 03 24 21:05:07",
        "21:05", "24 03 2024", "24 03 2024 21:05:07" },
    { "blank time separator", kBlankTime, { 2024, 3, 24, 21, 5, 7 }, "03/24/24", "9 05 07 pm", "03/24/24 9 05 07 pm",
        "9:05 pm", "03/24/2024", "03/24/2024 9 05 07 pm" },
    { "three-digit year", kDefaults, { 812, 7, 4, 13, 0, 0 }, "07/04/12", "1:00:00 pm", "07/04/12 1:00:00 pm",
        "1:00 pm", "07/04/0812", "07/04/0812 1:00:00 pm" },
};

// Deriving from DateTextTest pins the clock for each row too, which the tests that read two-digit
// years back depend on.
class WriteTest : public DateTextTest, public ::testing::WithParamInterface<TWriteCase> { };

TEST_P(WriteTest, DaemonTexts)
{
    const TWriteCase& c = GetParam();
    const TDateTime value = DaemonMoment(c.Moment);
    EXPECT_EQ(DaemonDateText(value, c.Settings), c.DaemonDate);
    EXPECT_EQ(DaemonTimeText(value, c.Settings), c.DaemonTime);
    EXPECT_EQ(DaemonDateTimeText(value, c.Settings), c.DaemonDateTime);
    EXPECT_EQ(DaemonShortTimeText(value, c.Settings), c.ShortTime);
    EXPECT_EQ(DaemonDateText4(value, c.Settings), c.Date4);
}

TEST_P(WriteTest, SetupTexts)
{
    const TWriteCase& c = GetParam();
    const TMoment& m = c.Moment;
    // The time is built straight from seconds in long double, without passing through the daemon's
    // type: 21:05:07 is 75907 seconds, or about 0.878553 of a day.
    const TSetupDateTime value =
        SetupEncodeDate(m.Year, m.Month, m.Day) + ((m.Hour * 60 + m.Minute) * 60 + m.Second) / 86400.0L;
    EXPECT_EQ(SetupDateTimeText(value, c.Settings), c.SetupDateTime);
    // The value still carries its time of day here, so this also checks that the date writer
    // ignores the fraction, and the next line that the time writer ignores the day.
    EXPECT_EQ(SetupDateText(value, c.Settings), c.Date4);
    EXPECT_EQ(SetupTimeText(value, c.Settings), c.DaemonTime);
}

TEST_P(WriteTest, DaemonReadsWhatItWrites)
{
    const TWriteCase& c = GetParam();
    const TDateTime value = DaemonMoment(c.Moment);
    // Two-digit years come back in the clock's century.
    TMoment back = c.Moment;
    // With the clock in 2024, 2009 stays 2009, but 812 is written as "12" and comes back as 2012.
    back.Year = back.Year % 100 + 2000;
    const TDateTime expected = DaemonMoment(back);
    // For midnight rows the text holds no time at all; the reader then has to return the start of
    // the day, which equals the expected value.
    EXPECT_EQ(Ms(DaemonStrToDateTime(DaemonDateTimeText(value, c.Settings), c.Settings)), Ms(expected));
    // The date text has lost the time, so only the day can be compared. The time in the next line
    // likewise comes back without its day.
    EXPECT_EQ(Ms(DaemonStrToDate(DaemonDateText(value, c.Settings), c.Settings)), Ms(DateOf(expected)));
    EXPECT_EQ(Ms(DaemonStrToTime(DaemonTimeText(value, c.Settings), c.Settings)), Ms(TimeOf(value)));
}

// Date and time go through their own writer and reader. Setup dates carry four-digit years, so no
// century is guessed and even 812 comes back unchanged.
TEST_P(WriteTest, SetupReadsWhatItWrites)
{
    const TWriteCase& c = GetParam();
    const TMoment& m = c.Moment;
    const TSetupDateTime date = SetupEncodeDate(m.Year, m.Month, m.Day);
    const TSetupDateTime time = ((m.Hour * 60 + m.Minute) * 60 + m.Second) / 86400.0L;
    EXPECT_EQ(SetupMs(SetupStrToDate(SetupDateText(date, c.Settings), c.Settings)), SetupMs(date));
    EXPECT_EQ(SetupMs(SetupStrToTime(SetupTimeText(time, c.Settings), c.Settings)), SetupMs(time));
}

TEST_P(WriteTest, DaemonReadsSetupText)
{
    const TWriteCase& c = GetParam();
    const TDateTime value = DaemonMoment(c.Moment);
    // The setup text has a four-digit year and keeps midnight, so the daemon must get back the
    // exact moment, with no change of century as in DaemonReadsWhatItWrites.
    const std::string text = SetupDateTimeText(DaemonToSetup(value), c.Settings);
    EXPECT_EQ(Ms(DaemonStrToDateTime(text, c.Settings)), Ms(value));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WriteTest, ::testing::ValuesIn(kWriteCases), [](const ::testing::TestParamInfo<TWriteCase>& test) {
        // GoogleTest accepts only letters, digits and underscores in these names and wants them
        // unique. "defaults evening" becomes "defaults_evening"; two rows that differ only in
        // punctuation would collide.
        std::string name;
        for (const char ch : std::string(test.param.Name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// ---- readers: a table per program and kind; nullopt expects EConvertError

struct TReadCase {
    TCountrySettings Settings;
    std::string Text;
    std::optional<TMoment> Expected; // date part ignored for times, time part for dates
};

// Many rows share a text and differ only in their settings, so the trace names those too. Order 0
// puts the month first, 1 the day and 2 the year.
std::string Describe(const TReadCase& c)
{
    return "'" + c.Text + "' with date separator '" + c.Settings.DateSeparator + "', order " +
        std::to_string(c.Settings.DateOrder);
}

// Runs one table against one reader. Both callables return milliseconds: read gets the whole row,
// since it needs the settings as well as the text, and expected gets only the moment, once the row
// is known to have one.
template <typename Reader, typename Expect>
void CheckReads(const std::vector<TReadCase>& cases, Reader read, Expect expected)
{
    for (const TReadCase& c : cases) {
        // Failures inside the loop would all point at the same source line; the trace tells which
        // row was being read.
        SCOPED_TRACE(Describe(c));
        if (c.Expected) {
            // An EConvertError that escaped would end the test at this row. Caught here, it counts
            // as one failure and the remaining rows still run.
            try {
                EXPECT_EQ(read(c), expected(*c.Expected));
            } catch (const EConvertError& e) {
                ADD_FAILURE() << "raised " << e.what();
            }
        } else {
            // Only EConvertError counts as a refusal; a returned value or another exception type
            // fails the row.
            EXPECT_THROW(read(c), EConvertError);
        }
    }
}

// Leaves out the day, so At(9, 5) gives 32700000. It serves the setup times as well, because both
// programs hold a time as a fraction of a day.
std::int64_t TimeMs(const TMoment& m)
{
    return Ms(EncodeTime(m.Hour, m.Minute, m.Second));
}

// Uses the daemon's day numbers. Setup dates count from another day zero and need SetupEncodeDate
// instead.
std::int64_t DateMs(const TMoment& m)
{
    return Ms(EncodeDate(m.Year, m.Month, m.Day));
}

constexpr std::nullopt_t kFails = std::nullopt;

// The date is a filler that TimeMs never looks at.
TMoment At(int hour, int minute, int second = 0)
{
    return { 2000, 1, 1, hour, minute, second };
}

// In the combined date and time table the zero time counts: there it means that a text without a
// time reads as midnight.
TMoment On(int year, int month, int day)
{
    return { year, month, day, 0, 0, 0 };
}

// The daemon reads times strictly. A lone hour will do, but a separator must be followed by a
// number, and whatever follows the time must be one complete mark: "9:05 p" and "9:05 pm x" fail.
// A mark also demands an hour from 1 to 12, so "12:00:00 am" is 0:00 while "0:30 am" and "13:00
// pm" raise.
TEST_F(DateTextTest, DaemonReadsTimes)
{
    // "pm" works beside the configured marks, even on a 24-hour clock, and case does not matter.
    // With a blank as separator, "9 pm" must be taken as hour and mark and not as an hour with
    // broken minutes.
    const std::vector<TReadCase> cases = {
        { kDefaults, "9", At(9, 0) },
        { kDefaults, "9:05", At(9, 5) },
        { kDefaults, "9:05:07", At(9, 5, 7) },
        { kDefaults, "21:05", At(21, 5) },
        { kDefaults, "  9 : 05 : 07  ", At(9, 5, 7) },
        { kDefaults, "9:05 pm", At(21, 5) },
        { kDefaults, "9:05pm", At(21, 5) },
        { kDefaults, "9:05 PM", At(21, 5) },
        { kDefaults, "9:05:07 Am", At(9, 5, 7) },
        { kDefaults, "12:00:00 am", At(0, 0) },
        { kDefaults, "12:30:00 pm", At(12, 30) },
        { kDefaults, "13:00 pm", kFails },
        { kDefaults, "21:05 pm", kFails },
        { kDefaults, "0:30 am", kFails },
        { kDefaults, "9:05 x", kFails },
        { kDefaults, "9:05 p", kFails },
        { kDefaults, "9:05 pm x", kFails },
        { kDefaults, "", kFails },
        { kDefaults, ":05", kFails },
        { kDefaults, "9:", kFails },
        { kDefaults, "9:05:", kFails },
        { kDefaults, "24:00", kFails },
        { kDefaults, "9:60", kFails },
        { kDefaults, "9:05:60", kFails },
        { kDefaults, "9.05", kFails },
        { kDefaults, "10000", kFails },
        { kGerman12, "9.05 nachm.", At(21, 5) },
        { kGerman12, "9.05.07 NACHM.", At(21, 5, 7) },
        { kGerman12, "9.05 vorm.", At(9, 5) },
        { kGerman12, "12.05 vorm.", At(0, 5) },
        { kGerman12, "9.05 pm", At(21, 5) },
        { kGerman12, "9.05 nachm", kFails },
        { kGerman12, "9:05", kFails },
        { kGerman24, "21:05:07", At(21, 5, 7) },
        { kGerman24, "09:05 pm", At(21, 5) },
        { kIso12, "09:05:07 PM", At(21, 5, 7) },
        { kBlankTime, "9 05 07", At(9, 5, 7) },
        { kBlankTime, "9 05 pm", At(21, 5) },
        { kBlankTime, "9 pm", At(21, 0) },
        { kBlankTime, "9  05", At(9, 5) },
        { kBlankTime, "9 05 x", kFails },
    };
    CheckReads(
        cases, [](const TReadCase& c) { return Ms(DaemonStrToTime(c.Text, c.Settings)); }, TimeMs);
}

// A date without a year gets the clock's year, but "3/24/" fails because its second separator
// calls for one. The century is added by value, not by digit count: 0 to 99 move into the clock's
// century even as "0099", which gives 2099, while "100" stays year 100.
TEST_F(DateTextTest, DaemonReadsDates)
{
    // The settings decide which number is the month: "03.24.2024" with the day first asks for
    // month 24 and raises. Text after the date raises too, even a valid time, which only the
    // combined reader takes.
    const std::vector<TReadCase> cases = {
        { kDefaults, "03/24/2024", On(2024, 3, 24) },
        { kDefaults, "3/24/24", On(2024, 3, 24) },
        { kDefaults, " 3 / 24 / 2024 ", On(2024, 3, 24) },
        { kDefaults, "03/24/2024/", On(2024, 3, 24) },
        { kDefaults, "3/24", On(2024, 3, 24) },
        { kDefaults, "3/24/", kFails },
        { kDefaults, "2/30/2024", kFails },
        { kDefaults, "2/29/2024", On(2024, 2, 29) },
        { kDefaults, "2/29/2023", kFails },
        { kDefaults, "12/31/0000", On(2000, 12, 31) },
        { kDefaults, "1/1/99", On(2099, 1, 1) },
        { kDefaults, "1/1/0099", On(2099, 1, 1) },
        { kDefaults, "1/1/100", On(100, 1, 1) },
        { kDefaults, "12/31/9999", On(9999, 12, 31) },
        { kDefaults, "1/1/10000", kFails },
        { kDefaults, "13/1/2024", kFails },
        { kDefaults, "0/1/2024", kFails },
        { kDefaults, "1/0/2024", kFails },
        { kDefaults, "3/24/2024 x", kFails },
        { kDefaults, "3/24/2024 9:05", kFails },
        { kDefaults, "3-24-2024", kFails },
        { kDefaults, "3", kFails },
        { kDefaults, "", kFails },
        { kGerman24, "24.12.2023", On(2023, 12, 24) },
        { kGerman24, "24.12", On(2024, 12, 24) },
        { kGerman24, "03.24.2024", kFails },
        { kBritish, "24/12/23", On(2023, 12, 24) },
        { kIso12, "2024-03-24", On(2024, 3, 24) },
        { kIso12, "24-03-24", On(2024, 3, 24) },
        { kIso12, "3-24", On(2024, 3, 24) },
        { kIso12, "03-24-2024", kFails },
    };
    CheckReads(
        cases, [](const TReadCase& c) { return Ms(DaemonStrToDate(c.Text, c.Settings)); }, DateMs);
}

// The combined reader is looser at the end than the time reader: "9:05 x" passes here and fails in
// DaemonStrToTime. What follows the date must still start with a time, so "03/24/2024 x" raises,
// and a mark that contradicts the hour, as in "13:00 pm", raises as well.
TEST_F(DateTextTest, DaemonReadsDatesAndTimes)
{
    // In "1/1/20249:05" the year stops after its fourth digit, which leaves "9:05" as the time
    // although no blank divides them.
    const std::vector<TReadCase> cases = {
        { kDefaults, "03/24/2024 9:05:07 pm", TMoment { 2024, 3, 24, 21, 5, 7 } },
        { kBritish, "03/24/2024 9:05:07 pm", kFails },
        { kDefaults, "04/01/24", On(2024, 4, 1) },
        { kDefaults, "04/01/24 ", On(2024, 4, 1) },
        { kDefaults, "3/24 9:05", TMoment { 2024, 3, 24, 9, 5, 0 } },
        { kDefaults, "03/24/2024/ 9:05", TMoment { 2024, 3, 24, 9, 5, 0 } },
        { kDefaults, "03/24/2024 9:05 x", TMoment { 2024, 3, 24, 9, 5, 0 } },
        { kDefaults, "03/24/2024 x", kFails },
        { kDefaults, "03/24/2024 13:00 pm", kFails },
        { kDefaults, "2/30/2024 9:05", kFails },
        { kDefaults, "1/1/20249:05", TMoment { 2024, 1, 1, 9, 5, 0 } }, // at most four digits count
        { kGerman12, "24.03.24 9.05.07 nachm.", TMoment { 2024, 3, 24, 21, 5, 7 } },
        { kIso12, "2024-03-24 12:00:00 AM", On(2024, 3, 24) },
    };
    // The expected side adds date and time, so a row made with On expects exactly midnight.
    CheckReads(
        cases, [](const TReadCase& c) { return Ms(DaemonStrToDateTime(c.Text, c.Settings)); },
        [](const TMoment& m) { return Ms(DaemonMoment(m)); });
}

TEST_F(DateTextTest, DaemonTwoDigitYearsFollowTheClocksCentury)
{
    // The century is the clock's year without its last two digits, with no window around the
    // current year: 1995 gives 1900 + 99 = 1999.
    clock_.Set(EncodeDate(1995, 5, 5));
    EXPECT_EQ(Ms(DaemonStrToDate("1/1/99", kDefaults)), Ms(EncodeDate(1999, 1, 1)));
    // A missing year is the clock's full year, not just its century.
    EXPECT_EQ(Ms(DaemonStrToDate("3/24", kDefaults)), Ms(EncodeDate(1995, 3, 24)));
    // The first day of a new century already counts: 2100 + 99 = 2199.
    clock_.Set(EncodeDate(2100, 1, 1));
    EXPECT_EQ(Ms(DaemonStrToDate("1/1/99", kDefaults)), Ms(EncodeDate(2199, 1, 1)));
}

// The setup program demands minutes but is lax about the rest: one letter is enough for a mark
// ("9:05p"), and unknown text after the time is ignored. A mark never makes an hour invalid:
// "13:00 pm" stays 13:00 and "0:30 am" stays 0:30.
TEST_F(DateTextTest, SetupReadsTimes)
{
    // Blanks are accepted in front of the time but not before a separator, so "9 :05" raises here
    // while the daemon reads "9 : 05 : 07". Range checks remain: hour 24, minute 60 and second 60
    // raise.
    const std::vector<TReadCase> cases = {
        { kDefaults, "9:05", At(9, 5) },
        { kDefaults, "9:05:07", At(9, 5, 7) },
        { kDefaults, " 9:05", At(9, 5) },
        { kDefaults, "21:05", At(21, 5) },
        { kDefaults, "9", kFails },
        { kDefaults, "9 :05", kFails },
        { kDefaults, "9:05:", kFails },
        { kDefaults, "9:05 pm", At(21, 5) },
        { kDefaults, "9:05p", At(21, 5) },
        { kDefaults, "9:05 A", At(9, 5) },
        { kDefaults, "12:00:00 am", At(0, 0) },
        { kDefaults, "12:15 a", At(0, 15) },
        { kDefaults, "12:30:00 pm", At(12, 30) },
        { kDefaults, "13:00 pm", At(13, 0) },
        { kDefaults, "0:30 am", At(0, 30) },
        { kDefaults, "21:05 pm", At(21, 5) },
        { kDefaults, "9:05 x", At(9, 5) },
        { kDefaults, "9:05:07 pm and more", At(21, 5, 7) },
        { kDefaults, "24:00", kFails },
        { kDefaults, "9:60", kFails },
        { kDefaults, "9:05:60", kFails },
        { kDefaults, "", kFails },
        { kGerman12, "9.05.07 nachm.", At(21, 5, 7) },
        { kGerman12, "9.05 vorm.", At(9, 5) },
        { kGerman12, "12.05 vorm.", At(0, 5) },
        { kGerman12, "9.05 PM", At(21, 5) },
        { kGerman12, "9:05", kFails },
        { kIso12, "09:05:07 PM", At(21, 5, 7) },
    };
    CheckReads(
        cases, [](const TReadCase& c) { return SetupMs(SetupStrToTime(c.Text, c.Settings)); }, TimeMs);
}

// Here the second separator is required and the year after it is not, the reverse of the daemon:
// "3/24/" takes the clock's year and "3/24" raises. Years below 100 go to 1900 whatever the clock
// says, so "3/24/24" is 1924, and "2/29/00" raises because 1900 had no 29 February.
TEST_F(DateTextTest, SetupReadsDates)
{
    // Reading stops after the year, so a following time or other text is ignored, which lets this
    // reader take the date out of a combined text.
    const std::vector<TReadCase> cases = {
        { kDefaults, "03/24/2024", On(2024, 3, 24) },
        { kDefaults, "3/24/", On(2024, 3, 24) },
        { kDefaults, "3/24", kFails },
        { kDefaults, "3/24/24", On(1924, 3, 24) },
        { kDefaults, "1/1/99", On(1999, 1, 1) },
        { kDefaults, "12/31/0000", On(1900, 12, 31) },
        { kDefaults, "2/30/2024", kFails },
        { kDefaults, "2/29/00", kFails },
        { kDefaults, "03/24/2024 x", On(2024, 3, 24) },
        { kDefaults, "03/24/2024 9:05:07 pm", On(2024, 3, 24) },
        { kDefaults, "3/24/ x", On(2024, 3, 24) },
        { kDefaults, "3 /24/2024", kFails },
        { kDefaults, "3/24 /2024", kFails },
        { kDefaults, "12/31/9999", On(9999, 12, 31) },
        { kDefaults, "1/1/10000", kFails },
        { kDefaults, "13/1/2024", kFails },
        { kDefaults, "1/0/2024", kFails },
        { kDefaults, "", kFails },
        { kGerman24, "24.12.2023", On(2023, 12, 24) },
        { kGerman24, "24.12.", On(2024, 12, 24) },
        { kIso12, "2024-03-24", On(2024, 3, 24) },
        { kIso12, "3-24-", On(2024, 3, 24) },
    };
    // DateMs would not do here: its day numbers are 693594 lower than the setup program's.
    CheckReads(
        cases, [](const TReadCase& c) { return SetupMs(SetupStrToDate(c.Text, c.Settings)); },
        [](const TMoment& m) { return SetupMs(SetupEncodeDate(m.Year, m.Month, m.Day)); });
}

// Year 0 is written as "0000", and both readers treat that as a two-digit year: the daemon makes
// it 2000 under the pinned clock, the setup program 1900. Neither returns day zero.
TEST_F(DateTextTest, SetupDayZeroReadsDifferentlyInEachProgram)
{
    const std::string text = SetupDateText(0.0L, kDefaults);
    EXPECT_EQ(text, "12/31/0000");
    EXPECT_EQ(SetupTimeText(0.0L, kDefaults), "12:00:00 am");
    EXPECT_EQ(Ms(DaemonStrToDate(text, kDefaults)), Ms(EncodeDate(2000, 12, 31)));
    EXPECT_EQ(SetupMs(SetupStrToDate(text, kDefaults)), SetupMs(SetupEncodeDate(1900, 12, 31)));
    EXPECT_EQ(Ms(DaemonStrToTime("12:00:00 am", kDefaults)), 0);
}

TEST_F(DateTextTest, DefaultArgumentsUseCountrySettings)
{
    // Held as a copy, so the SetCountry call below cannot change what is put back later.
    const TCountrySettings saved = Country();
    SetCountry(kGerman24);
    const std::string text = DaemonDateTimeText(EncodeDate(2024, 3, 24) + EncodeTime(21, 5, 7));
    const std::int64_t read = Ms(DaemonStrToDateTime("24.03.24 21:05:07"));
    // The settings are global, so they are restored as soon as both results are held, before the
    // expectations run.
    SetCountry(saved);
    EXPECT_EQ(text, "24.03.24 21:05:07");
    EXPECT_EQ(read, Ms(EncodeDate(2024, 3, 24) + EncodeTime(21, 5, 7)));
}

// ---- the tolerant retry of configured times and dates

TEST_F(DateTextTest, TolerantReaders)
{
    // Other punctuation may replace the configured separator, even mixed, as in "9,05;07 pm", but
    // a letter may not: "14h30" raises. The dots of a mark are the delicate part: "vorm." still
    // works with "9:05", whereas "p.m." is not a known mark.
    const std::vector<TReadCase> times = {
        { kDefaults, "14.30", At(14, 30) },
        { kDefaults, "14h30", kFails },
        { kDefaults, "9", At(9, 0) },
        { kDefaults, "9,05;07 pm", At(21, 5, 7) },
        { kDefaults, "9:05 p.m.", kFails },
        { kGerman12, "9:05 vorm.", At(9, 5) },
        { kGerman24, "14.30", At(14, 30) },
    };
    CheckReads(
        times, [](const TReadCase& c) { return Ms(TolerantStrToTime(c.Text, c.Settings)); }, TimeMs);

    // Only the separators are forgiven. The order of the numbers stays that of the settings, and
    // "2-30-2024" still raises because the day does not exist.
    const std::vector<TReadCase> dates = {
        { kBritish, "24-12-2023", On(2023, 12, 24) },
        { kBritish, "24.12.2023", On(2023, 12, 24) },
        { kBritish, "24x12x2023", kFails },
        { kGerman24, "24/12/2023", On(2023, 12, 24) },
        { kDefaults, "2-30-2024", kFails },
    };
    CheckReads(
        dates, [](const TReadCase& c) { return Ms(TolerantStrToDate(c.Text, c.Settings)); }, DateMs);
}

// ---- the setup program's day numbers

TEST(SetupNumbering, DayNumbers)
{
    // Day zero is the last day of year 0, which makes 1 January of year 1 day 1.
    EXPECT_EQ(SetupEncodeDate(0, 12, 31), 0.0L);
    EXPECT_EQ(SetupEncodeDate(1, 1, 1), 1.0L);
    EXPECT_EQ(SetupEncodeDate(0, 1, 1), -365.0L); // year 0 is a leap year
    // This is the daemon's day zero, so 693594 is the distance between the two numberings:
    // 2024-03-24 is 45375 for the daemon and 738969 here.
    EXPECT_EQ(SetupEncodeDate(1899, 12, 30), 693594.0L);
    EXPECT_EQ(SetupToDaemon(SetupEncodeDate(2024, 3, 24)), EncodeDate(2024, 3, 24));
    // Half a day is exact in binary, so the fraction can be compared for equality after the
    // conversion.
    EXPECT_EQ(DaemonToSetup(EncodeDate(2024, 3, 24) + 0.5), SetupEncodeDate(2024, 3, 24) + 0.5L);
}

TEST(SetupNumbering, DecodeIsTheInverseOfEncode)
{
    const std::vector<TMoment> dates = { On(0, 12, 31), On(0, 2, 29), On(1, 1, 1), On(1900, 2, 28), On(2000, 2, 29),
        On(2024, 12, 31), On(9999, 12, 31) };
    for (const TMoment& d : dates) {
        int y = 0, m = 0, day = 0;
        // The added 18 hours must not change the day, even below zero: 29 February of year 0 is
        // -306, and -306 + 0.75 = -305.25 has to round down to -306. Cutting toward zero would
        // give 1 March.
        SetupDecodeDate(SetupEncodeDate(d.Year, d.Month, d.Day) + 0.75L, y, m, day);
        EXPECT_EQ((std::vector<int> { y, m, day }), (std::vector<int> { d.Year, d.Month, d.Day }));
    }
}

// The setup program's years run from 0 to 9999, so year 0 is valid here although the daemon's
// EncodeDate refuses it.
TEST(SetupNumbering, ImpossibleDatesRaise)
{
    EXPECT_THROW(SetupEncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(SetupEncodeDate(10000, 1, 1), EConvertError);
    EXPECT_THROW(SetupEncodeDate(-1, 1, 1), EConvertError);
    EXPECT_THROW(SetupEncodeDate(2024, 13, 1), EConvertError);
}

TEST(SetupNumbering, TimeRoundsToTheNearestMillisecond)
{
    // A quarter of a millisecond before midnight rounds up to 86400000, a full day. The date has
    // to come from the rounded value too, or the text would show midnight of the 24th, almost a
    // day too early.
    const TSetupDateTime almostMidnight = SetupEncodeDate(2024, 3, 24) + (86400000.0L - 0.25L) / 86400000.0L;
    EXPECT_EQ(SetupDateTimeText(almostMidnight, kDefaults), "03/25/2024 12:00:00 am");
}

} // namespace
