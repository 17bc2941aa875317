// The debug trace on standard error.
#pragma once

#include <mutex>
#include <string>

class TStdErr {
public:
    TStdErr();
    // Writes the text, then LF and CR; results of the writes are ignored.
    void Write(const std::string& text);

    int Handle = 2;

private:
    std::mutex mutex_;
};

// Trace helpers: write only when DebugLevel reaches the level.
void Trace(int level, const std::string& text);
