// The break signals and the fatal signals. A break signal (SIGINT; SIGTERM, SIGHUP, SIGQUIT, SIGUSR1
// and SIGUSR2 as requests to end) only sets a flag and makes a descriptor readable that the daemon's
// waits block on; a fatal signal runs one report routine on an alternate stack, which may use only the
// signal-safe calls below, and the process then ends. SIGPIPE and SIGXFSZ are ignored: a write that
// cannot be done fails instead.
#pragma once

#include <cstddef>

enum class TFatalKind {
    AccessViolation, // SIGSEGV
    StackOverflow, // SIGSEGV at the edge of the stack
    MathError, // SIGFPE of a floating-point operation
    IntegerError, // SIGFPE FPE_INTDIV, FPE_INTOVF
    Privilege, // SIGILL
    External, // SIGBUS, SIGABRT, SIGSYS, SIGTRAP, SIGXCPU
};

// Runs in the signal handler; must not return (end with SignalSafeExit).
using TFatalReport = void (*)(TFatalKind kind);

// Installs the handlers for the calling thread as the main thread; the report routine gets every
// fatal signal of the process.
void InstallCrashSignals(TFatalReport report);
// True once after a break signal arrived; clears the mark.
bool TakeBreakSignal();
// True while a break signal waits to be taken; the mark stays.
bool BreakPending();
// A descriptor that is readable while a break signal waits to be taken, so that waits can block
// on it; -1 before InstallCrashSignals.
int BreakSignalFd();
// While a program of the user's has the terminal, Ctrl+C (SIGINT) is meant for that program and
// does not count as a break of the daemon; SIGTERM still does.
void SetTerminalLent(bool lent);
// The kind of a fatal signal: si_signo, si_code, the fault address and the stack pointer at the
// fault (nullptr when unknown).
TFatalKind ClassifyFatalSignal(int signo, int code, const void* faultAddress, const void* stackPointer);

// Signal-safe helpers for the report routine (writes go through WriteAll).
// Opens a file for appending (created when missing); -1 on failure.
int SignalSafeOpenAppend(const char* path);
void SignalSafeClose(int fd);
// On a terminal (standard output one when the handlers were installed): clears from the start of
// the cursor's line to the end of the screen, so the lines that follow are readable.
void SignalSafeClearBelow();
[[noreturn]] void SignalSafeExit(int code);
