#include "CrashSignals.h"

#include "WriteAll.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t breakArrived = 0;
volatile std::sig_atomic_t terminalLent = 0;
// Written by the break handler (an eventfd, non-blocking), read when the break is taken.
int breakFd = -1;
std::atomic<bool> stdoutIsTerminal { false };
std::atomic<TFatalReport> fatalReport { nullptr };

// Lowest address the main thread's stack may grow to; 0 when unknown.
std::atomic<std::uintptr_t> mainStackLow { 0 };
// A fault this close to the stack pointer is the stack running into its guard.
constexpr std::uintptr_t kStackEdge = 64 * 1024;
// The kernel keeps a gap of 256 pages below a growing stack.
constexpr std::uintptr_t kGuardGap = 256 * 4096;

// The handler needs a stack of its own when the stack itself has overflowed.
alignas(16) char alternateStack[64 * 1024];

constexpr int kFatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXCPU };
// Requests to end, as the break signal is.
constexpr int kBreakSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 };

extern "C" void OnBreakSignal(int signo)
{
    if (signo == SIGINT && terminalLent)
        return;
    breakArrived = 1;
    const int saved = errno;
    const std::uint64_t one = 1;
    if (breakFd >= 0 && write(breakFd, &one, sizeof one) < 0) {
        // The counter cannot be full; the flag is set in any case.
    }
    errno = saved;
}

void DrainBreakFd()
{
    std::uint64_t count = 0;
    if (breakFd >= 0 && read(breakFd, &count, sizeof count) < 0) {
        // Nothing was waiting.
    }
}

const void* StackPointerOf(void* context)
{
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.sp);
#else
    (void)context;
    return nullptr;
#endif
}

extern "C" void OnFatalSignal(int signo, siginfo_t* info, void* context)
{
    const TFatalKind kind = ClassifyFatalSignal(signo, info->si_code, info->si_addr, StackPointerOf(context));
    const TFatalReport report = fatalReport.load();
    if (report)
        report(kind);
    _exit(1);
}

std::uintptr_t Distance(std::uintptr_t a, std::uintptr_t b)
{
    return a > b ? a - b : b - a;
}

bool NearStackEdge(const void* faultAddress, const void* stackPointer)
{
    const auto fault = reinterpret_cast<std::uintptr_t>(faultAddress);
    if (stackPointer && Distance(fault, reinterpret_cast<std::uintptr_t>(stackPointer)) < kStackEdge)
        return true;
    const std::uintptr_t low = mainStackLow.load();
    return low > kGuardGap && fault >= low - kGuardGap && fault < low + kStackEdge;
}

void NoteMainStack()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0)
        mainStackLow.store(reinterpret_cast<std::uintptr_t>(address));
    pthread_attr_destroy(&attr);
}

void InstallBreakHandler(int signo)
{
    struct sigaction action { };
    action.sa_handler = OnBreakSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signo, &action, nullptr);
}

void InstallFatalHandler(int signo)
{
    struct sigaction action { };
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // A second fault inside the report ends the process the default way.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigaction(signo, &action, nullptr);
}

} // namespace

void InstallCrashSignals(TFatalReport report)
{
    fatalReport.store(report);
    stdoutIsTerminal.store(isatty(STDOUT_FILENO) == 1);
    NoteMainStack();
    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    if (breakFd < 0)
        breakFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    for (const int signo : kBreakSignals)
        InstallBreakHandler(signo);
    IgnoreWriteSignals();
    for (const int signo : kFatalSignals)
        InstallFatalHandler(signo);
}

void SetTerminalLent(bool lent)
{
    terminalLent = lent ? 1 : 0;
}

bool TakeBreakSignal()
{
    if (!breakArrived)
        return false;
    breakArrived = 0;
    DrainBreakFd();
    return true;
}

bool BreakPending()
{
    if (breakArrived)
        return true;
    // A count left behind by a break already taken (its handler ran in another thread) must not
    // keep the descriptor readable; a break arriving meanwhile has set the flag before writing.
    DrainBreakFd();
    return breakArrived != 0;
}

int BreakSignalFd()
{
    return breakFd;
}

TFatalKind ClassifyFatalSignal(int signo, int code, const void* faultAddress, const void* stackPointer)
{
    switch (signo) {
    case SIGSEGV:
        // A signal sent by a process (code <= 0) carries no fault address.
        return code > 0 && NearStackEdge(faultAddress, stackPointer) ? TFatalKind::StackOverflow
                                                                     : TFatalKind::AccessViolation;
    case SIGFPE: return code == FPE_INTDIV || code == FPE_INTOVF ? TFatalKind::IntegerError : TFatalKind::MathError;
    case SIGILL: return TFatalKind::Privilege;
    default: return TFatalKind::External;
    }
}

int SignalSafeOpenAppend(const char* path)
{
    return open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

void SignalSafeClose(int fd)
{
    if (fd >= 0)
        close(fd);
}

void SignalSafeClearBelow()
{
    static constexpr char kClear[] = "\r\033[J";
    if (stdoutIsTerminal.load())
        WriteAll(STDOUT_FILENO, kClear, sizeof kClear - 1);
}

void SignalSafeExit(int code)
{
    _exit(code);
}
