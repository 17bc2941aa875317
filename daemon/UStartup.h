// The daemon's start-up: banner, defaults, command line, configuration file, log, start screen.
#pragma once

#include <string>
#include <vector>

class TDaemon;

// Sets up the state, reads the command line and finds the configuration file; ends the process
// (TProgramExit) with code 1 when the file is not found, 0 after the usage text.
void Init(TDaemon& daemon, const std::vector<std::string>& args);
// Only the first two arguments count: "-c<name>", "-d<digit>", "/?", "-?" or "?".
void ReadCommandLine(TDaemon& daemon, const std::vector<std::string>& args);
// The first read of the configuration file, its notices shown; raises what the read raises.
void ReadFirstConfig(TDaemon& daemon);
void InitLogFile(TDaemon& daemon);
void CheckForEvents(TDaemon& daemon);
void ShowStartScreen(TDaemon& daemon);
void CreatePIDFile(TDaemon& daemon);
void RunEventsAtStartup(TDaemon& daemon);
