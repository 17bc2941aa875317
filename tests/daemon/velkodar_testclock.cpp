// The daemon on the scaled clock that VKD_TEST_CLOCK sets, for the end-to-end tests.
#include "ScaledClock.h"
#include "UProgram.h"

int main(int argc, char** argv)
{
    RunDaemon(argc, argv, [] { InstallClockFromEnvironment(); });
}
