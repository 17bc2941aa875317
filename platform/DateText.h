// Date and time text by the country settings, as each program writes and reads it.
#pragma once

#include "CountrySettings.h"
#include "DateUtils.h"

#include <string>

// The daemon: days from 30 December 1899 as double (DateUtils.h).
// Time: hour, sep, mm, sep, ss; " " + mark on the 12-hour clock; leading zero by iLzero.
std::string DaemonTimeText(TDateTime value, const TCountrySettings& cs = Country());
// Date: every number in two digits (year modulo 100), in the order of iDate.
std::string DaemonDateText(TDateTime value, const TCountrySettings& cs = Country());
// Date; then " " and the time unless the time of day is exactly 0:00:00.
std::string DaemonDateTimeText(TDateTime value, const TCountrySettings& cs = Country());
// Hours (leading zero by iLzero), ":", minutes; " " + mark on the 12-hour clock.
std::string DaemonShortTimeText(TDateTime value, const TCountrySettings& cs = Country());
// Day and month in two digits, year in four, in the order of iDate.
std::string DaemonDateText4(TDateTime value, const TCountrySettings& cs = Country());

// Readers of the daemon; raise EConvertError when the text is no valid time or date.
// Time: hour, optional minutes and seconds, optional mark (s1159/s2359 or AM/PM, any case);
// the whole text must be used up.
TDateTime DaemonStrToTime(const std::string& text, const TCountrySettings& cs = Country());
// Date: two or three numbers in the order of iDate; years 0..99 fall into the clock's century,
// two numbers are in the clock's year. The whole text must be used up.
TDateTime DaemonStrToDate(const std::string& text, const TCountrySettings& cs = Country());
// A date, then a time when text remains; text after the time is not looked at.
TDateTime DaemonStrToDateTime(const std::string& text, const TCountrySettings& cs = Country());

// The daemon's readers for configured times and dates: when the text fails, every character
// that is no digit, blank, ASCII letter or separator becomes the separator and the text is read
// once more. Raise EConvertError when that fails too.
TDateTime TolerantStrToTime(std::string text, const TCountrySettings& cs = Country());
TDateTime TolerantStrToDate(std::string text, const TCountrySettings& cs = Country());

// The setup program: extended-precision days of its own numbering, day 0 = 31 December of year 0,
// so 1 January of year 1 is day 1; the fraction is the time of day.
using TSetupDateTime = long double;
// Raises EConvertError for a date that does not exist (years 0..9999).
TSetupDateTime SetupEncodeDate(int year, int month, int day);
void SetupDecodeDate(TSetupDateTime value, int& year, int& month, int& day);
// The same moment in the other program's numbering.
TDateTime SetupToDaemon(TSetupDateTime value);
TSetupDateTime DaemonToSetup(TDateTime value);

// Time as the daemon writes it; date with day and month in two digits and a four-digit year;
// date and time joined by one blank.
std::string SetupTimeText(TSetupDateTime value, const TCountrySettings& cs = Country());
std::string SetupDateText(TSetupDateTime value, const TCountrySettings& cs = Country());
std::string SetupDateTimeText(TSetupDateTime value, const TCountrySettings& cs = Country());
// Readers of the setup program; text after a valid time or date is ignored. Raise EConvertError.
// Time: hour, separator, minutes, optional separator and seconds, optional mark (the country's,
// or A/AM, P/PM in any case). Returns the fraction of a day.
TSetupDateTime SetupStrToTime(const std::string& text, const TCountrySettings& cs = Country());
// Date: number, separator, number, separator, optional number (else the clock's year) in the
// order of iDate; a year below 100 gets 1900 added.
TSetupDateTime SetupStrToDate(const std::string& text, const TCountrySettings& cs = Country());
