/*
 * Raises real signals in the test process and checks which of them set the break mark that
 * TakeBreakSignal reads and clears. The mark and the lent-terminal state outlive a test, so each
 * test ends with both cleared.
 */
#include "CrashSignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

void NoReport(TFatalKind)
{
    SignalSafeExit(1);
}

TEST(BreakSignals, EveryRequestToEndSetsTheMarkOnce)
{
    InstallCrashSignals(NoReport);
    EXPECT_FALSE(TakeBreakSignal());
    for (const int signo : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 }) {
        raise(signo);
        EXPECT_TRUE(TakeBreakSignal()) << signo;
        EXPECT_FALSE(TakeBreakSignal()) << signo;
    }
}

TEST(BreakSignals, ClosedPipeAndFileSizeLimitOnlyFailTheWrite)
{
    InstallCrashSignals(NoReport);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // With no reader left, the write raises SIGPIPE, whose default action would end the process
    // before EPIPE could be checked.
    close(ends[0]);
    errno = 0;
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
    raise(SIGXFSZ);
    EXPECT_FALSE(TakeBreakSignal());
}

TEST(BreakSignals, CtrlCBelongsToTheProgramThatWasLentTheTerminal)
{
    InstallCrashSignals(NoReport);
    SetTerminalLent(true);
    raise(SIGINT);
    EXPECT_FALSE(TakeBreakSignal());
    raise(SIGTERM);
    EXPECT_TRUE(TakeBreakSignal());
    SetTerminalLent(false);
    raise(SIGINT);
    EXPECT_TRUE(TakeBreakSignal());
}

} // namespace
