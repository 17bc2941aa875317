#include "Ulog.h"

#include "Clock.h"
#include "Errors.h"
#include "UGlobals.h"
#include "UUtils.h"

std::string MonthName(int month)
{
    static const char* const names[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
        "Dec" };
    return month >= 1 && month <= 12 ? names[month - 1] : "???";
}

TLogfile::TLogfile(const std::string& fileName, const std::string& tag, bool& ok)
    : fileName_(fileName)
    , Tag(tag.substr(0, 3))
{
    std::ofstream out;
    ok = OpenAppend(out);
}

bool TLogfile::OpenAppend(std::ofstream& out) const
{
    // Append mode creates a missing file and never truncates an existing one.
    out.open(fileName_, std::ios::out | std::ios::app | std::ios::binary);
    return out.is_open();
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
    std::ofstream out;
    if (!OpenAppend(out))
        return;
    out << line << "\r\n";
    out.flush();
    const bool written = out.good();
    out.close();
    if (!written || out.fail())
        throw EInOutError("log file write error", 5);
}

void LogLine(char kind, const std::string& text)
{
    if (LoggingEnabled)
        LogAlways(kind, text);
}

void LogAlways(char kind, const std::string& text)
{
    if (LogFile)
        LogFile->lWrite(kind, text);
}
