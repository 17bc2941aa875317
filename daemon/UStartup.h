// The daemon's start-up: banner, defaults, command line, configuration file, log, start screen.
#pragma once

#include <string>
#include <vector>

// Sets up the state, reads the command line and finds the configuration file; ends the process
// (TProgramExit) with code 1 when the file is not found, 0 after the usage text.
void Init(const std::vector<std::string>& args);
// Only the first two arguments count: "-c<name>", "-d<digit>", "/?", "-?" or "?".
void ReadCommandLine(const std::vector<std::string>& args);
void InitLogFile();
void CheckForEvents();
void ShowStartScreen();
void CreatePIDFile();
void RunEventsAtStartup();
