// The console's one-key commands.
#pragma once

#include <string>
#include <vector>

class TDaemon;

// Carries out the command of the key (either letter case of c, m, h, l, w, s, e, r, p), redraws
// the screen and blanks the key; any other key is left unchanged.
void HandleKey(TDaemon& daemon, char& key);
// Clears the window, runs the editor on the configuration file, waits, then reads it again.
void EditConfig(TDaemon& daemon);
// Asks for an event number and inverts that event's pause mark.
void InvertPauseStatus(TDaemon& daemon);
// Asks for an event number and starts that event now, unless its deny file exists.
void ScheduleStartEventNow(TDaemon& daemon);

// Each notice of a configuration read on a line of its own, then a countdown of 10 s whose key
// becomes LastKey.
void ShowConfigNotices(TDaemon& daemon, const std::vector<std::string>& notices);
// Deletes the reread semaphore, reads the configuration again, sorts and redraws. A file that is
// missing or cannot be opened or read keeps the configuration in use, with a log line; an error
// of the event checks raises. A read that leaves no event where there were some says so in the
// log and on the console.
void ReadConfigAgain(TDaemon& daemon);
