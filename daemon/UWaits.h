// The waits of the main thread. Each blocks on what it waits for and ends at once when the break
// signal arrives, raising EControlC there (CheckBreak), so the daemon leaves from any wait.
#pragma once

#include <cstdint>

class TFileWatch;

// What ended a wait.
enum class TWake { Time, Key, File };

// A pause of the milliseconds.
void Pause(int milliseconds);
// Waits up to the milliseconds for a key; true when one is waiting (it stays queued).
bool WaitForKey(int milliseconds);
// Waits until the clock reads the moment (milliseconds as DateTimeToMs counts them), a key is
// waiting (Keys) or a watched file changed (Watch, may be null). A clock set back meanwhile ends
// the wait after the time it had left, one set forward at once.
TWake WaitUntilMs(std::int64_t moment, bool keys, TFileWatch* watch);
// The clock in milliseconds as DateTimeToMs counts them.
std::int64_t NowMs();
