/*
 * Ends the program by throwing the exit code, so that unwinding reaches destructors, including the
 * one awaiting the threads.
 */
#include "UDaemon.h"

#include "UUtils.h"

const char* const VersionText = "2.0beta3";

std::string TStatus::PassTimeText() const
{
    return TwoDigits(PassHour) + ":" + TwoDigits(PassMinute);
}

TDaemon::~TDaemon()
{
    Threads.WaitAll(TThreadKind::Start);
    Threads.WaitAll(TThreadKind::Mail);
}

void ExitProgram(int code)
{
    throw TProgramExit { code };
}
