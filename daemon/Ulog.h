// The daemon's log file: one dated line per entry, the file opened and closed for each line.
#pragma once

#include "DateUtils.h"
#include "UWriteNotice.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// "Jan" .. "Dec" for month 1 to 12, "???" for another number. A constant text, so that the
// fatal-signal report can use it without allocating.
const char* MonthNameText(int month);
// MonthNameText as a string.
std::string MonthName(int month);

// The parts of the date and time that a log line shows.
struct TLogStamp {
    int Day;
    int Month;
    int Hour;
    int Minute;
    int Second;
};
// The stamp of one moment, from a single decoding; signal-safe.
TLogStamp LogStampOf(TDateTime value);

// One log line, "K DD Mon HH:MM:SS TAG text" cut at 255 characters, with CR LF after it. Built in
// a fixed buffer without allocating, so that a signal handler can use it too.
class TLogLine {
public:
    static constexpr std::size_t kMaxLength = 255;
    TLogLine(char kind, const TLogStamp& stamp, std::string_view tag, std::string_view text);
    // The line without its CR LF.
    std::string_view Text() const { return { text_, length_ }; }
    // The line with its CR LF.
    std::string_view WithLineEnd() const { return { text_, length_ + 2 }; }

private:
    void Add(std::string_view part);
    void AddTwoDigits(int n);
    char text_[kMaxLength + 2];
    std::size_t length_ = 0;
};

class TLogfile {
public:
    // Binds the file and tests it once; ok tells whether it could be opened for writing.
    TLogfile(const std::string& fileName, const std::string& tag, bool& ok);

    // Appends "K DD Mon HH:MM:SS TAG text" (cut at 255) and CR LF. A file that cannot be
    // opened drops the line silently; a failing write or close drops it too and is told on the
    // console (once per run of failures, and once when writing works again). Never raises.
    void lWrite(char kind, const std::string& text);
    const std::string& FileName() const { return fileName_; }

    static std::string FormatLine(char kind, const std::string& tag, const std::string& text);

private:
    std::string fileName_;
    std::string Tag;
    std::mutex mutex_;
    TWriteNotice notice_;
};

// The daemon's log: the file once it is set up, and the switch that the 'l' key turns.
class TLog {
public:
    std::unique_ptr<TLogfile> LogFile;
    std::atomic<bool> LoggingEnabled { false }; // read by start and mail threads

    // A line while logging is enabled.
    void Line(char kind, const std::string& text);
    // A line whether or not logging is enabled (only once the file is set up).
    void Always(char kind, const std::string& text);
};
