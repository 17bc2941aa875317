// The program body of the daemon.
#include "Console.h"
#include "Files.h"
#include "ScaledClock.h"
#include "UConfig.h"
#include "UEnd.h"
#include "UGlobals.h"
#include "UMainLoop.h"
#include "UMissed.h"
#include "UReports.h"
#include "UScreens.h"
#include "UStartup.h"

#include <string>
#include <vector>

namespace {

void ReadConfigurationOrReport()
{
    try {
        CfgRead();
    } catch (const TProgramExit&) {
        throw;
    } catch (...) {
        ReportConfigError();
    }
}

void Main(const std::vector<std::string>& args)
{
    InstallClockFromEnvironment();
    Init(args);
    ReadConfigurationOrReport();
    InitLogFile();
    CheckForEvents();
    ShowStartScreen();
    CreatePIDFile();
    ProofUnmissableEvents();
    RunEventsAtStartup();
    WriteHeader();
    Schedule();
    EndProgram(0);
}

} // namespace

int main(int argc, char** argv)
{
    Con().UseTerminalBackend();
    InstallSignalHandlers();
    int code = 1;
    try {
        try {
            Main(std::vector<std::string>(argv + 1, argv + argc));
        } catch (const TProgramExit&) {
            throw;
        } catch (...) {
            ReportException(std::current_exception());
        }
    } catch (const TProgramExit& exit) {
        code = exit.Code;
    }
    Con().Stop();
    ProcessExit(code);
}
