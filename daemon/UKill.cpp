#include "UKill.h"

#include "Sessions.h"
#include "ShellWords.h"

bool TOS2Kill::Kill(const std::string& target, const TBreakCheck& checkBreak) const
{
    // The name comes from the kill list file: one word, whatever it holds.
    const bool ok = RunAndWait(KillProgram, KillParameter + " " + ShellWord(target), false).Succeeded();
    checkBreak();
    return ok;
}
