// The daemon's orderly end: end events, files, farewell, kill list and shutdown, exit.
#pragma once

#include <string>

class TEvent;

class TOS2Kill {
public:
    std::string KillProgram;
    std::string KillParameter;
    // Runs the kill program with KillParameter + " " + target and waits; true on exit code 0.
    bool Kill(const std::string& target);
};

// Starts every event whose mark is set, in table order: the line "starting event <name> <when>."
// through log, "starting event <name>." on the console, the start, then a pause of 500 ms.
void StartMarkedEvents(bool TEvent::*mark, const std::string& when, void (*log)(char, const std::string&));
// Runs the end steps and ends the process with the code; never returns.
[[noreturn]] void EndProgram(int code);
void ShutdownOS2();
