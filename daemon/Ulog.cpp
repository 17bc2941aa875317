#include "Ulog.h"

#include "Clock.h"
#include "Files.h"
#include "UUtils.h"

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

TLogfile::TLogfile(const std::string& fileName, const std::string& tag, bool& ok)
    : fileName_(fileName)
    , Tag(tag.substr(0, 3))
    , notice_("log file " + fileName)
{
    // Append mode creates a missing file and never truncates an existing one.
    int error = 0;
    ok = AppendToFile(fileName_, "", error) != TAppendResult::CannotOpen;
}

std::string TLogfile::FormatLine(char kind, const std::string& tag, const std::string& text)
{
    // Time first, then the date, as two reads of the clock.
    int h, mi, s, ms, y, mo, d;
    DecodeTime(Now(), h, mi, s, ms);
    DecodeDate(Now(), y, mo, d);
    std::string line;
    line += kind;
    line += ' ' + TwoDigits(d) + ' ' + MonthName(mo) + ' ' + TwoDigits(h) + ':' + TwoDigits(mi) + ':' + TwoDigits(s) +
        ' ' + tag + ' ' + text;
    if (line.size() > 255)
        line.resize(255);
    return line;
}

void TLogfile::lWrite(char kind, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string line = FormatLine(kind, Tag, text);
    int error = 0;
    const TAppendResult result = AppendToFile(fileName_, line + "\r\n", error);
    if (result != TAppendResult::CannotOpen)
        notice_.Note(result == TAppendResult::Ok, error);
}

void TLog::Line(char kind, const std::string& text)
{
    if (LoggingEnabled)
        Always(kind, text);
}

void TLog::Always(char kind, const std::string& text)
{
    if (LogFile)
        LogFile->lWrite(kind, text);
}
