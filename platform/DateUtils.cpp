#include "DateUtils.h"

#include "Errors.h"

#include <cmath>

namespace {

// Days from 0001-01-01 to 1899-12-30 in the proleptic Gregorian calendar.
constexpr std::int64_t kDayZeroOffset = 693593;

std::int64_t DaysFromCivil(int y, int m, int d)
{
    // Howard Hinnant's days_from_civil, counted from 0001-01-01.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The year starts in March here, so the leap day comes last and January and February belong to
    // the year before: 1 January has doy 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 719162;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468 - 719162;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing: doe 1460, a 29 February, gives (1460 - 1) / 365 =
    // 3, not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int MonthDays(int year, int month)
{
    static const int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// On failure result keeps its old value.
bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > MonthDays(year, month))
        return false;
    result = static_cast<double>(DaysFromCivil(year, month, day) - kDayZeroOffset);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError("Invalid argument to date encode");
    return result;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || msec < 0 || msec >= 1000)
        return false;
    result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError("Invalid argument to time encode");
    return result;
}

std::int64_t DateTimeToMs(TDateTime value)
{
    const double ms = value * kMsPerDay;
    if (!(std::fabs(ms) < 0x1p62))
        return static_cast<std::int64_t>(std::llround(ms));
    // Half away from zero, as llround, without its call: the fraction left is exact.
    const auto whole = static_cast<std::int64_t>(ms);
    const double fraction = ms - static_cast<double>(whole);
    return fraction >= 0.5 ? whole + 1 : fraction <= -0.5 ? whole - 1 : whole;
}

TDateTime MsToDateTime(std::int64_t ms)
{
    return static_cast<double>(ms) / kMsPerDay;
}

std::int64_t DateTimeToMinutes(TDateTime value)
{
    const std::int64_t ms = DateTimeToMs(value);
    // Rounds down below zero too: -1 ms gives minute -1, where plain division would give 0.
    return ms >= 0 ? ms / 60000 : -((-ms + 59999) / 60000);
}

TDateTime DateOf(TDateTime value)
{
    const std::int64_t ms = DateTimeToMs(value);
    const std::int64_t day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    return static_cast<double>(day);
}

TDateTime TimeOf(TDateTime value)
{
    const std::int64_t ms = DateTimeToMs(value);
    std::int64_t rest = ms % 86400000;
    // For -0.25 the remainder is -21600000; adding a day gives 64800000, 18:00, counted forward
    // from day -1, which DateOf returns.
    if (rest < 0)
        rest += 86400000;
    return static_cast<double>(rest) / kMsPerDay;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    CivilFromDays(static_cast<std::int64_t>(DateOf(value)) + kDayZeroOffset, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    // TimeOf keeps this within 0..86399999, so hour stays below 24; a value that rounds up to
    // midnight reads 0:00 and DecodeDate gives the next day.
    std::int64_t ms = DateTimeToMs(TimeOf(value));
    msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    second = static_cast<int>(ms % 60);
    ms /= 60;
    minute = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

int DayOfWeek(TDateTime value)
{
    // Day zero, 30 December 1899, was a Saturday.
    std::int64_t day = static_cast<std::int64_t>(DateOf(value));
    // Day 0 gives 6, returned as 7; day 1 gives 0, returned as 1, Sunday.
    std::int64_t w = (day + 6) % 7;
    // The remainder turns negative from day -7 down: -1 becomes 6, Saturday again.
    if (w < 0)
        w += 7;
    return static_cast<int>(w) + 1;
}
