#include "Uerror.h"

#include "Files.h"

#include <cerrno>

TStdErr::TStdErr() = default;

void TStdErr::Write(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool written = WriteFd(Handle, text.substr(0, 255)) && WriteFd(Handle, "\n\r");
    notice_.Note(written, errno);
}

void TTrace::Write(int level, const std::string& text)
{
    if (Tracing(level))
        StdErr->Write(text);
}

TTrace& DebugTrace()
{
    // Kept past the static destructors: a start thread may still write its last lines.
    static TTrace* const trace = new TTrace;
    return *trace;
}

void Trace(int level, const std::string& text)
{
    DebugTrace().Write(level, text);
}
