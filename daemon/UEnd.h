// The daemon's orderly end: end events, files, farewell, kill list and shutdown, exit.
#pragma once

#include <string>

class TOS2Kill {
public:
    std::string KillProgram;
    std::string KillParameter;
    // Runs the kill program with KillParameter + " " + target and waits; true on exit code 0.
    bool Kill(const std::string& target);
};

// Runs the end steps and ends the process with the code; never returns.
[[noreturn]] void EndProgram(int code);
void ShutdownOS2();
