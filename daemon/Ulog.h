// The daemon's log file: one dated line per entry, the file opened and closed for each line.
#pragma once

#include "UWriteNotice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

// "Jan" .. "Dec" for month 1 to 12, "???" for another number. A constant text, so that the
// fatal-signal report can use it without allocating.
const char* MonthNameText(int month);
// MonthNameText as a string.
std::string MonthName(int month);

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
