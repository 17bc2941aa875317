// The daemon's log file: one dated line per entry, the file opened and closed for each line.
#pragma once

#include "UWriteNotice.h"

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

// A line to the daemon's log while logging is enabled.
void LogLine(char kind, const std::string& text);
// A line to the daemon's log whether or not logging is enabled (only once the log exists).
void LogAlways(char kind, const std::string& text);
