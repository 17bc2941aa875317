// The debug trace on standard error.
#pragma once

#include "UWriteNotice.h"

#include <mutex>
#include <string>

class TStdErr {
public:
    TStdErr();
    // Writes the text, then LF and CR; a failing write drops the line and is told on the console
    // (once per run of failures, and once when writing works again).
    void Write(const std::string& text);

    int Handle = 2;

private:
    std::mutex mutex_;
    TWriteNotice notice_ { "debug trace" };
};

// Trace helpers: write only when DebugLevel reaches the level.
void Trace(int level, const std::string& text);
