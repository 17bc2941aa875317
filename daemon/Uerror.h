// The debug trace on standard error.
#pragma once

#include "UWriteNotice.h"

#include <cstdint>
#include <memory>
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

// The debug trace: the level of the command line and the writer, once it is set up.
class TTrace {
public:
    std::int32_t DebugLevel = 0;
    std::unique_ptr<TStdErr> StdErr;

    bool Tracing(int level) const { return DebugLevel >= level && StdErr; }
    void Write(int level, const std::string& text);
};

// The process's one trace. Like the console it is an output of the whole process, written from
// every layer (the event rules and the start threads too); the start-up sets it before any
// thread starts.
TTrace& DebugTrace();

// A trace line when DebugLevel reaches the level.
void Trace(int level, const std::string& text);
