#include "Uerror.h"

#include "Files.h"
#include "UGlobals.h"

#include <cerrno>

std::unique_ptr<TStdErr> StdErr;

TStdErr::TStdErr() = default;

void TStdErr::Write(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool written = WriteFd(Handle, text.substr(0, 255)) && WriteFd(Handle, "\n\r");
    notice_.Note(written, errno);
}

void Trace(int level, const std::string& text)
{
    if (DebugLevel >= level && StdErr)
        StdErr->Write(text);
}
