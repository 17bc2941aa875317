/*
 * Turns moments into text and text into moments by the country settings, for two kinds of day
 * number: the daemon's, counted from 30 December 1899, and the setup program's, which is larger by
 * 693594. The writers split a moment into numbers and share TimeText and DateText. The readers
 * pass one position through small scanners that step over what they accept, and raise
 * EConvertError when the text does not fit. The two sets of readers have different rules for
 * blanks, marks and short years, so a change to one does not carry over to the other.
 */
#include "DateText.h"

#include "AsciiCase.h"
#include "Clock.h"
#include "Errors.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr std::int64_t kMsInDay = 86400000;
// Setup day number of the daemon's day 0, 30 December 1899.
constexpr long double kSetupDaemonOffset = 693594.0L;
// The Gregorian calendar repeats after 400 years of this many days.
constexpr int kDaysIn400Years = 146097;

// ---- writing

std::string Padded(int value, int width)
{
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

struct TClockHour {
    int Hour;
    std::string Mark; // empty on the 24-hour clock
};

TClockHour ClockHour(int hour, const TCountrySettings& cs)
{
    if (cs.Clock24)
        return { hour, "" };
    // Hours 0 and 12 both show as 12: with the default marks 0 is 12 am, 12 is 12 pm and 13 is 1
    // pm.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return { shown, hour < 12 ? cs.AmText : cs.PmText };
}

std::string TimeText(int hour, int minute, int second, const TCountrySettings& cs)
{
    const TClockHour clock = ClockHour(hour, cs);
    std::string text = Padded(clock.Hour, cs.LeadingZero ? 2 : 1) + cs.TimeSeparator + Padded(minute, 2) +
        cs.TimeSeparator + Padded(second, 2);
    if (!cs.Clock24)
        text += " " + clock.Mark;
    return text;
}

// The caller must fit the year to yearWidth, since Padded fills up but never shortens. An order
// other than 1 and 2 is written month first.
std::string DateText(int year, int month, int day, int yearWidth, const TCountrySettings& cs)
{
    const std::string y = Padded(year, yearWidth);
    const std::string m = Padded(month, 2);
    const std::string d = Padded(day, 2);
    const char s = cs.DateSeparator;
    switch (cs.DateOrder) {
    case 1: return d + s + m + s + y;
    case 2: return y + s + m + s + d;
    default: return m + s + d + s + y;
    }
}

// ---- reading, shared

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Skips blanks; returns how many.
std::size_t SkipBlanks(const std::string& s, std::size_t& pos)
{
    const std::size_t start = pos;
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    return pos - start;
}

// After blanks, the mark (ASCII case-blind) when it is not empty.
bool ScanMark(const std::string& s, std::size_t& pos, const std::string& mark)
{
    // The blanks stay skipped even when the mark does not match, so callers can try one mark after
    // another. An empty mark is refused, as it would otherwise match in front of any text.
    SkipBlanks(s, pos);
    if (mark.empty() || s.size() - pos < mark.size())
        return false;
    for (std::size_t i = 0; i < mark.size(); ++i)
        if (UpperAscii(s[pos + i]) != UpperAscii(mark[i]))
            return false;
    pos += mark.size();
    return true;
}

int CurrentYear()
{
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    return year;
}

struct TDateNumbers {
    int Year, Month, Day;
};

// Three numbers in the order of iDate.
TDateNumbers InDateOrder(int n1, int n2, int n3, int order)
{
    switch (order) {
    case 1: return { n3, n2, n1 };
    case 2: return { n1, n2, n3 };
    default: return { n3, n1, n2 };
    }
}

[[noreturn]] void ConvertError(const std::string& text, const char* what)
{
    throw EConvertError("'" + text + "' is not a valid " + what);
}

// ---- reading, daemon

// After blanks, a run of digits that ends when the value has reached 1000.
bool ScanDaemonNumber(const std::string& s, std::size_t& pos, int& value)
{
    SkipBlanks(s, pos);
    const std::size_t start = pos;
    int n = 0;
    // The limit keeps the value at 9999 or less, so it cannot overflow: "20245" gives 2024 and
    // leaves the 5 for the next scanner.
    while (pos < s.size() && IsDigit(s[pos]) && n < 1000)
        n = n * 10 + (s[pos++] - '0');
    if (pos == start)
        return false;
    value = n;
    return true;
}

// After blanks, the separator; a blank separator is the blanks themselves when a number follows
// them, so that a mark after blanks is still a mark.
bool ScanDaemonSeparator(const std::string& s, std::size_t& pos, char separator)
{
    // With a blank separator, "10 30" goes on to the minutes, but "10 pm" returns false with the
    // position at the p.
    if (SkipBlanks(s, pos) > 0 && separator == ' ')
        return pos < s.size() && IsDigit(s[pos]);
    if (pos < s.size() && s[pos] == separator) {
        ++pos;
        return true;
    }
    return false;
}

// Minutes and seconds may be left out, but a separator that was read must be followed by a number:
// "7" and "7:30" pass, "7:" does not. The ranges of minute and second are left to TryEncodeTime.
bool ScanDaemonTime(const std::string& s, std::size_t& pos, const TCountrySettings& cs, TDateTime& result)
{
    int hour = 0, minute = 0, second = 0;
    if (!ScanDaemonNumber(s, pos, hour))
        return false;
    if (ScanDaemonSeparator(s, pos, cs.TimeSeparator)) {
        if (!ScanDaemonNumber(s, pos, minute))
            return false;
        if (ScanDaemonSeparator(s, pos, cs.TimeSeparator) && !ScanDaemonNumber(s, pos, second))
            return false;
    }
    int baseHour = -1;
    if (ScanMark(s, pos, cs.AmText) || ScanMark(s, pos, "AM"))
        baseHour = 0;
    else if (ScanMark(s, pos, cs.PmText) || ScanMark(s, pos, "PM"))
        baseHour = 12;
    if (baseHour >= 0) {
        // A mark calls for an hour from 1 to 12. The remainder turns 12 into 0 first, so 12 am is
        // 0, 12 pm is 12 and 7 pm is 19.
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + baseHour;
    }
    // Trailing blanks are passed here so that callers can compare the position with the length.
    SkipBlanks(s, pos);
    return TryEncodeTime(hour, minute, second, 0, result);
}

bool ScanDaemonDate(const std::string& s, std::size_t& pos, const TCountrySettings& cs, TDateTime& result)
{
    const char sep = cs.DateSeparator;
    int n1 = 0, n2 = 0, n3 = 0;
    if (!ScanDaemonNumber(s, pos, n1) || !ScanDaemonSeparator(s, pos, sep) || !ScanDaemonNumber(s, pos, n2))
        return false;
    TDateNumbers date {};
    if (ScanDaemonSeparator(s, pos, sep)) {
        if (!ScanDaemonNumber(s, pos, n3))
            return false;
        date = InDateOrder(n1, n2, n3, cs.DateOrder);
        // A year below 100 is put in the current century: 98 read in 2024 becomes 2098.
        if (date.Year <= 99)
            date.Year += CurrentYear() / 100 * 100;
        ScanDaemonSeparator(s, pos, sep);
    } else if (cs.DateOrder == 1) {
        date = { CurrentYear(), n2, n1 };
    } else {
        // Without a year, order 2 is read month before day, just like order 0.
        date = { CurrentYear(), n1, n2 };
    }
    SkipBlanks(s, pos);
    return TryEncodeDate(date.Year, date.Month, date.Day, result);
}

// ---- reading, setup program

// After blanks, a run of digits (the value stops growing far beyond any valid one).
bool ScanSetupNumber(const std::string& s, std::size_t& pos, int& value)
{
    SkipBlanks(s, pos);
    const std::size_t start = pos;
    int n = 0;
    // The whole run is passed, but the value stays below 1000000, so it fits an int and the
    // callers still see it as out of range: "123456789" gives 123456.
    for (; pos < s.size() && IsDigit(s[pos]); ++pos)
        if (n < 100000)
            n = n * 10 + (s[pos] - '0');
    if (pos == start)
        return false;
    value = n;
    return true;
}

// Blanks are not skipped here, so as a setup time "10 :30" is refused while "10: 30" is read.
bool AtChar(const std::string& s, std::size_t& pos, char c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// -1 no mark, 0 before noon, 12 from noon.
int ScanSetupMark(const std::string& s, std::size_t& pos, const TCountrySettings& cs)
{
    if (ScanMark(s, pos, cs.AmText))
        return 0;
    if (ScanMark(s, pos, cs.PmText))
        return 12;
    // ScanMark has already passed the blanks. One letter is enough when no configured mark fits,
    // and it is not stepped over.
    if (pos < s.size() && UpperAscii(s[pos]) == 'A')
        return 0;
    if (pos < s.size() && UpperAscii(s[pos]) == 'P')
        return 12;
    return -1;
}

// Rounding to the nearest millisecond keeps a fraction just below a full second from showing the
// second before.
std::int64_t SetupToMs(TSetupDateTime value)
{
    return static_cast<std::int64_t>(std::llround(value * static_cast<long double>(kMsInDay)));
}

// For a positive b, rounds down below zero too: -1 divided by 86400000 gives -1, where plain
// division would give 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

void SplitSetupMoment(TSetupDateTime value, std::int64_t& day, int& hour, int& minute, int& second)
{
    // Day and time come from the same rounded count, so a value that rounds up to midnight moves
    // to the next day as well. Rounding the day down keeps secondOfDay between 0 and 86399 for
    // negative values too.
    const std::int64_t ms = SetupToMs(value);
    day = FloorDiv(ms, kMsInDay);
    const std::int64_t secondOfDay = (ms - day * kMsInDay) / 1000;
    hour = static_cast<int>(secondOfDay / 3600);
    minute = static_cast<int>(secondOfDay / 60 % 60);
    second = static_cast<int>(secondOfDay % 60);
}

} // namespace

// ---- daemon

std::string DaemonTimeText(TDateTime value, const TCountrySettings& cs)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    return TimeText(hour, minute, second, cs);
}

std::string DaemonDateText(TDateTime value, const TCountrySettings& cs)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    return DateText(year % 100, month, day, 2, cs);
}

std::string DaemonDateTimeText(TDateTime value, const TCountrySettings& cs)
{
    std::string text = DaemonDateText(value, cs);
    // A time of 0 ms is left out; DaemonStrToDateTime accepts such a text and takes the time as 0.
    if (DateTimeToMs(TimeOf(value)) != 0)
        text += " " + DaemonTimeText(value, cs);
    return text;
}

std::string DaemonShortTimeText(TDateTime value, const TCountrySettings& cs)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    const TClockHour clock = ClockHour(hour, cs);
    // The colon is fixed here; cs.TimeSeparator is not used.
    std::string text = Padded(clock.Hour, cs.LeadingZero ? 2 : 1) + ":" + Padded(minute, 2);
    if (!cs.Clock24)
        text += " " + clock.Mark;
    return text;
}

std::string DaemonDateText4(TDateTime value, const TCountrySettings& cs)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    return DateText(year, month, day, 4, cs);
}

TDateTime DaemonStrToTime(const std::string& text, const TCountrySettings& cs)
{
    std::size_t pos = 0;
    TDateTime result = 0.0;
    // The scanner can succeed before the end of the text, so anything left over is an error too,
    // as in "7 x".
    if (!ScanDaemonTime(text, pos, cs, result) || pos < text.size())
        ConvertError(text, "time");
    return result;
}

TDateTime DaemonStrToDate(const std::string& text, const TCountrySettings& cs)
{
    std::size_t pos = 0;
    TDateTime result = 0.0;
    if (!ScanDaemonDate(text, pos, cs, result) || pos < text.size())
        ConvertError(text, "date");
    return result;
}

TDateTime DaemonStrToDateTime(const std::string& text, const TCountrySettings& cs)
{
    std::size_t pos = 0;
    TDateTime date = 0.0;
    TDateTime time = 0.0;
    if (!ScanDaemonDate(text, pos, cs, date) || (pos < text.size() && !ScanDaemonTime(text, pos, cs, time)))
        ConvertError(text, "date and time");
    return date + time;
}

namespace {

// The text is first tried as given, since a mark such as "a.m." would not survive the replacement.
// Only then do other characters become separators: "10.30" with ':' turns into "10:30". If that
// fails too, the EConvertError quotes the altered text.
template <typename Convert> TDateTime Tolerant(std::string text, char separator, Convert convert)
{
    try {
        return convert(text);
    } catch (const EConvertError&) {
    }
    for (char& c : text)
        if (!IsDigit(c) && c != ' ' && !IsAsciiLetter(c) && c != separator)
            c = separator;
    return convert(text);
}

} // namespace

TDateTime TolerantStrToTime(std::string text, const TCountrySettings& cs)
{
    return Tolerant(std::move(text), cs.TimeSeparator, [&](const std::string& t) { return DaemonStrToTime(t, cs); });
}

TDateTime TolerantStrToDate(std::string text, const TCountrySettings& cs)
{
    return Tolerant(std::move(text), cs.DateSeparator, [&](const std::string& t) { return DaemonStrToDate(t, cs); });
}

// ---- setup program

TSetupDateTime SetupEncodeDate(int year, int month, int day)
{
    // 31 December 400 is day 146097, so year 0 ends on day 0, just before 1 January of year 1,
    // which is day 1.
    if (year == 0) {
        // Year 0 falls outside EncodeDate; year 400 has the same calendar.
        return SetupEncodeDate(400, month, day) - kDaysIn400Years;
    }
    return static_cast<TSetupDateTime>(EncodeDate(year, month, day)) + kSetupDaemonOffset;
}

void SetupDecodeDate(TSetupDateTime value, int& year, int& month, int& day)
{
    std::int64_t dayNumber = 0;
    int hour = 0, minute = 0, second = 0;
    SplitSetupMoment(value, dayNumber, hour, minute, second);
    DecodeDate(static_cast<TDateTime>(dayNumber - static_cast<std::int64_t>(kSetupDaemonOffset)), year, month, day);
}

TDateTime SetupToDaemon(TSetupDateTime value)
{
    // The subtraction is done in long double before the cast, so the conversion acts on the small
    // difference and not on the large day number.
    return static_cast<TDateTime>(value - kSetupDaemonOffset);
}

TSetupDateTime DaemonToSetup(TDateTime value)
{
    return static_cast<TSetupDateTime>(value) + kSetupDaemonOffset;
}

std::string SetupTimeText(TSetupDateTime value, const TCountrySettings& cs)
{
    std::int64_t day = 0;
    int hour = 0, minute = 0, second = 0;
    SplitSetupMoment(value, day, hour, minute, second);
    return TimeText(hour, minute, second, cs);
}

std::string SetupDateText(TSetupDateTime value, const TCountrySettings& cs)
{
    int year = 0, month = 0, day = 0;
    SetupDecodeDate(value, year, month, day);
    return DateText(year, month, day, 4, cs);
}

std::string SetupDateTimeText(TSetupDateTime value, const TCountrySettings& cs)
{
    // Both halves round the same value in the same way, so they agree around midnight, which is
    // written out here.
    return SetupDateText(value, cs) + " " + SetupTimeText(value, cs);
}

TSetupDateTime SetupStrToTime(const std::string& text, const TCountrySettings& cs)
{
    const char sep = cs.TimeSeparator;
    std::size_t pos = 0;
    int hour = 0, minute = 0, second = 0;
    // The minutes are required here; the seconds may be missing.
    if (!ScanSetupNumber(text, pos, hour) || !AtChar(text, pos, sep) || !ScanSetupNumber(text, pos, minute))
        ConvertError(text, "time");
    if (AtChar(text, pos, sep) && !ScanSetupNumber(text, pos, second))
        ConvertError(text, "time");
    const int baseHour = ScanSetupMark(text, pos, cs);
    // A mark changes only the hours that need it: 12 am becomes 0, 7 pm becomes 19, while 12 pm
    // and 15 pm stay as they are.
    if (baseHour == 0 && hour == 12)
        hour = 0;
    else if (baseHour == 12 && hour >= 1 && hour <= 11)
        hour += 12;
    if (hour >= 24 || minute >= 60 || second >= 60)
        ConvertError(text, "time");
    // 10:30 is 37800 seconds, which gives 0.4375 of a day.
    return static_cast<TSetupDateTime>((hour * 60 + minute) * 60 + second) / 86400.0L;
}

TSetupDateTime SetupStrToDate(const std::string& text, const TCountrySettings& cs)
{
    const char sep = cs.DateSeparator;
    std::size_t pos = 0;
    int n1 = 0, n2 = 0, n3 = 0;
    // Both separators are needed even when the year is missing: "24.12." passes, "24.12" does not.
    if (!ScanSetupNumber(text, pos, n1) || !AtChar(text, pos, sep) || !ScanSetupNumber(text, pos, n2) ||
        !AtChar(text, pos, sep))
        ConvertError(text, "date");
    TDateNumbers date {};
    if (ScanSetupNumber(text, pos, n3))
        date = InDateOrder(n1, n2, n3, cs.DateOrder);
    else if (cs.DateOrder == 1)
        date = { CurrentYear(), n2, n1 };
    else
        date = { CurrentYear(), n1, n2 };
    // Short years fall in the 1900s here, unlike in ScanDaemonDate: 24 becomes 1924.
    if (date.Year < 100)
        date.Year += 1900;
    // The month is tested before MonthDays is called, so that it gets only 1 to 12.
    if (date.Year > 9999 || date.Month < 1 || date.Month > 12 || date.Day < 1 ||
        date.Day > MonthDays(date.Year, date.Month))
        ConvertError(text, "date");
    return SetupEncodeDate(date.Year, date.Month, date.Day);
}
