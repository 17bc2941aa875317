#include "UWaits.h"

#include "Clock.h"
#include "Console.h"
#include "CrashSignals.h"
#include "FileWatch.h"

#include <vector>

namespace {

TWaitSource BreakSource()
{
    return { BreakSignalFd(), BreakPending };
}

TWaitSource KeySource()
{
    return { Con().KeyFd(), [] { return Con().KeyPressed(); } };
}

TWaitSource FileSource(TFileWatch& watch)
{
    return { watch.Fd(), [&watch] { return watch.TakeChange(); } };
}

// Waits on the sources; the break check raises when the break ended it. The index of the source
// that ended it, -1 when the time ran out.
int WaitOn(const TBreakCheck& checkBreak, int milliseconds, const std::vector<TWaitSource>& sources)
{
    const int ready = Clock().Wait(milliseconds, sources);
    checkBreak();
    return ready;
}

} // namespace

std::int64_t NowMs()
{
    return DateTimeToMs(Now());
}

void Pause(const TBreakCheck& checkBreak, int milliseconds)
{
    WaitOn(checkBreak, milliseconds, { BreakSource() });
}

TWake WaitUntilMs(const TBreakCheck& checkBreak, std::int64_t moment, bool keys, TFileWatch* watch)
{
    std::vector<TWaitSource> sources { BreakSource() };
    const int keyIndex = keys ? static_cast<int>(sources.size()) : -1;
    if (keys)
        sources.push_back(KeySource());
    if (watch)
        sources.push_back(FileSource(*watch));
    // A wait may end a little before the clock reads the moment; it then waits out the rest. The
    // rest may only shrink, so a clock set back does not stretch the wait.
    std::int64_t left = moment - NowMs();
    while (left > 0) {
        const int ready = WaitOn(checkBreak, static_cast<int>(left), sources);
        if (ready == 0) // a break that the check leaves to the main thread
            return TWake::Time;
        if (ready > 0)
            return ready == keyIndex ? TWake::Key : TWake::File;
        const std::int64_t rest = moment - NowMs();
        if (rest >= left)
            break;
        left = rest;
    }
    return TWake::Time;
}
