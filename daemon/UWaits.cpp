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

void Pause(const TBreakCheck& checkBreak, int milliseconds)
{
    WaitOn(checkBreak, milliseconds, { BreakSource() });
}

TWake WaitUntilMs(const TBreakCheck& checkBreak, std::int64_t monotonicMoment, TWakeSources what)
{
    std::vector<TWaitSource> sources { BreakSource() };
    std::vector<TWake> wakes { TWake::Time };
    if (what.Keys) {
        sources.push_back(KeySource());
        wakes.push_back(TWake::Key);
    }
    if (what.Watch) {
        sources.push_back(FileSource(*what.Watch));
        wakes.push_back(TWake::File);
    }
    if (what.WallMoves) {
        sources.push_back(Clock().WallMoved());
        wakes.push_back(TWake::WallMoved);
    }
    // A wait may end a little before its time; it then waits out the rest.
    for (std::int64_t left = monotonicMoment - MonotonicNowMs(); left > 0; left = monotonicMoment - MonotonicNowMs()) {
        const int ready = WaitOn(checkBreak, static_cast<int>(left), sources);
        if (ready >= 0) // a break that the check leaves to the main thread counts as the time
            return wakes[static_cast<std::size_t>(ready)];
    }
    return TWake::Time;
}
