// The kill program of the configuration: ends a program by name at shutdown.
#pragma once

#include "UWaits.h"

#include <string>

class TOS2Kill {
public:
    std::string KillProgram = "kill.exe";
    std::string KillParameter;
    // Runs the kill program with KillParameter + " " + target and waits; true on exit code 0.
    bool Kill(const std::string& target, const TBreakCheck& checkBreak) const;
};
