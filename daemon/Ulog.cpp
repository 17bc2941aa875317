/*
 * Builds log lines and appends them to a file. TLog decides whether a line is wanted and hands it
 * to its TLogfile, which formats it through the fixed buffer of a TLogLine and appends it with CR
 * and LF. One mutex covers formatting, append and notice, so lines keep their order and the notice
 * gets its calls one at a time.
 */
#include "Ulog.h"

#include "Clock.h"
#include "Files.h"

#include <algorithm>
#include <cstring>

const char* MonthNameText(int month)
{
    static const char* const names[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
        "Dec" };
    return month >= 1 && month <= 12 ? names[month - 1] : "???";
}

std::string MonthName(int month)
{
    return MonthNameText(month);
}

TLogStamp LogStampOf(TDateTime value)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    return { day, month, hour, minute, second };
}

TLogLine::TLogLine(char kind, const TLogStamp& stamp, std::string_view tag, std::string_view text)
{
    Add({ &kind, 1 });
    Add(" ");
    AddTwoDigits(stamp.Day);
    Add(" ");
    Add(MonthNameText(stamp.Month));
    Add(" ");
    AddTwoDigits(stamp.Hour);
    Add(":");
    AddTwoDigits(stamp.Minute);
    Add(":");
    AddTwoDigits(stamp.Second);
    Add(" ");
    Add(tag);
    Add(" ");
    Add(text);
    // Add stops at kMaxLength, so the buffer needs two bytes beyond it; length_ does not count
    // them.
    text_[length_] = '\r';
    text_[length_ + 1] = '\n';
}

void TLogLine::Add(std::string_view part)
{
    // Cuts a part that no longer fits; once the line is full, later parts add nothing.
    const std::size_t taken = std::min(part.size(), kMaxLength - length_);
    std::memcpy(text_ + length_, part.data(), taken);
    length_ += taken;
}

void TLogLine::AddTwoDigits(int n)
{
    // Keeps the last two digits: 7 gives 07, 123 gives 23.
    const char digits[] = { static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10) };
    Add({ digits, 2 });
}

TLogfile::TLogfile(const std::string& fileName, const std::string& tag, bool& ok)
    : fileName_(fileName)
    , Tag(tag.substr(0, 3))
    , notice_("log file " + fileName)
{
    // Append mode creates a missing file and never truncates an existing one.
    int error = 0;
    // The empty append tests the opening; any other result still sets ok.
    ok = AppendToFile(fileName_, "", error) != TAppendResult::CannotOpen;
}

std::string TLogfile::FormatLine(char kind, const std::string& tag, const std::string& text)
{
    // Time first, then the date, as two reads of the clock.
    int h, mi, s, ms, y, mo, d;
    DecodeTime(Now(), h, mi, s, ms);
    DecodeDate(Now(), y, mo, d);
    return std::string(TLogLine(kind, { d, mo, h, mi, s }, tag, text).Text());
}

void TLogfile::lWrite(char kind, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string line = FormatLine(kind, Tag, text);
    int error = 0;
    const TAppendResult result = AppendToFile(fileName_, line + "\r\n", error);
    // A failed open drops the line and leaves the notice's state unchanged.
    if (result != TAppendResult::CannotOpen)
        notice_.Note(result == TAppendResult::Ok, error);
}

void TLog::Line(char kind, const std::string& text)
{
    if (LoggingEnabled)
        Always(kind, text);
}

// Ignores LoggingEnabled, but without a LogFile the line is dropped.
void TLog::Always(char kind, const std::string& text)
{
    if (LogFile)
        LogFile->lWrite(kind, text);
}
