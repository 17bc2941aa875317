// Calendar arithmetic on TDateTime: whole days since 1899-12-30, the time of day in the fraction.
#pragma once

#include <cstdint>

using TDateTime = double;

constexpr double kMinutesPerDay = 1440.0;
constexpr double kMsPerDay = 86400000.0;

bool IsLeapYear(int year);
// Days of a month 1 to 12 in the Gregorian calendar.
int MonthDays(int year, int month);

// Day number of a date; raises EConvertError for a date that does not exist (year 1..9999).
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// Fraction of a day; raises EConvertError unless h < 24, m < 60, s < 60, ms < 1000.
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);

void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// Whole date part (time of day dropped, towards minus infinity for negative values).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Exact conversion to and from whole milliseconds since 30 December 1899 00:00.
std::int64_t DateTimeToMs(TDateTime value);
TDateTime MsToDateTime(std::int64_t ms);
// Whole minutes since the day zero, rounded to the nearest millisecond first.
std::int64_t DateTimeToMinutes(TDateTime value);
