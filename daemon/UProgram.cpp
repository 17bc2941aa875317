#include "UProgram.h"

#include "Console.h"
#include "Files.h"
#include "UDaemon.h"
#include "UEnd.h"
#include "UMainLoop.h"
#include "UMissed.h"
#include "UReports.h"
#include "UScreens.h"
#include "UStart.h"
#include "UStartup.h"

#include <string>
#include <vector>

namespace {

void ReadConfigurationOrReport(TDaemon& daemon)
{
    try {
        ReadFirstConfig(daemon);
    } catch (const TProgramExit&) {
        throw;
    } catch (...) {
        ReportConfigError(daemon);
    }
}

void Main(TDaemon& daemon, const std::vector<std::string>& args, void (*setUp)())
{
    if (setUp)
        setUp();
    Init(daemon, args);
    ReadConfigurationOrReport(daemon);
    InitLogFile(daemon);
    CheckForEvents(daemon);
    ShowStartScreen(daemon);
    CreatePIDFile(daemon);
    ProofUnmissableEvents(StartsOf(daemon), daemon.Settings, daemon.Paths.MissPathName, daemon.CheckBreak);
    RunEventsAtStartup(daemon);
    WriteHeader(daemon.Settings, daemon.EventTable, daemon.Log);
    TLoopState loop;
    Schedule(daemon, loop);
    EndProgram(daemon, 0);
}

} // namespace

void RunDaemon(int argc, char** argv, void (*setUp)())
{
    Con().UseTerminalBackend();
    InstallSignalHandlers();
    // Never destroyed: the process ends in ProcessExit, while start threads may still use it.
    TDaemon daemon;
    daemon.CheckBreak = [&daemon] { CheckBreak(daemon); };
    int code = 1;
    try {
        try {
            Main(daemon, std::vector<std::string>(argv + 1, argv + argc), setUp);
        } catch (const TProgramExit&) {
            throw;
        } catch (...) {
            ReportException(daemon, std::current_exception());
        }
    } catch (const TProgramExit& exit) {
        code = exit.Code;
    }
    Con().Stop();
    ProcessExit(code);
}
