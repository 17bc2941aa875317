// The waits of the main thread. Each blocks on what it waits for and ends at once when the break
// signal arrives; then the break check it is given raises (EControlC), so the daemon leaves from
// any wait.
#pragma once

#include <cstdint>
#include <functional>

class TFileWatch;

// What ended a wait.
enum class TWake { Time, Key, File, WallMoved };

// Called after each wait; raises when the break signal is to end the daemon.
using TBreakCheck = std::function<void()>;

// A pause of the milliseconds.
void Pause(const TBreakCheck& checkBreak, int milliseconds);
// What else may end a wait.
struct TWakeSources {
    bool Keys = false; // a key is waiting
    TFileWatch* Watch = nullptr; // a watched file changed
    bool WallMoves = false; // the wall clock was set
};

// Waits until the monotonic clock (MonotonicNowMs) reads the moment or one of the sources ends
// the wait; a setting of the wall clock neither stretches nor shortens it.
TWake WaitUntilMs(const TBreakCheck& checkBreak, std::int64_t monotonicMoment, TWakeSources sources);
