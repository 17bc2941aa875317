// The waits of the main thread. Each blocks on what it waits for and ends at once when the break
// signal arrives; then the break check it is given raises (EControlC), so the daemon leaves from
// any wait.
#pragma once

#include <cstdint>
#include <functional>

class TFileWatch;

// What ended a wait.
enum class TWake { Time, Key, File };

// Called after each wait; raises when the break signal is to end the daemon.
using TBreakCheck = std::function<void()>;

// A pause of the milliseconds.
void Pause(const TBreakCheck& checkBreak, int milliseconds);
// Waits until the clock reads the moment (milliseconds as DateTimeToMs counts them), a key is
// waiting (Keys) or a watched file changed (Watch, may be null). A clock set back meanwhile ends
// the wait after the time it had left, one set forward at once.
TWake WaitUntilMs(const TBreakCheck& checkBreak, std::int64_t moment, bool keys, TFileWatch* watch);
// The clock in milliseconds as DateTimeToMs counts them.
std::int64_t NowMs();
