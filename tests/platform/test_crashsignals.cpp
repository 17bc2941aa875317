#include "CrashSignals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

void NoReport(TFatalKind)
{
    SignalSafeExit(1);
}

TEST(BreakSignals, InterruptAndTerminateSetTheMarkOnce)
{
    InstallCrashSignals(NoReport);
    EXPECT_FALSE(TakeBreakSignal());
    raise(SIGINT);
    EXPECT_TRUE(TakeBreakSignal());
    EXPECT_FALSE(TakeBreakSignal());
    raise(SIGTERM);
    EXPECT_TRUE(TakeBreakSignal());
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
