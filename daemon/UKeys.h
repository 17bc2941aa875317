// The console's one-key commands.
#pragma once

#include <string>

// Carries out the command of the key (either letter case of c, m, h, l, w, s, e, r, p), redraws
// the screen and blanks the key; any other key is left unchanged.
void HandleKey(char& key);
// Clears the window, runs the editor on the configuration file, waits, then reads it again.
void EditConfig();
// Asks for an event number and inverts that event's pause mark.
void InvertPauseStatus();
// Asks for an event number and starts that event now, unless its deny file exists.
void ScheduleStartEventNow();

// Window lines the event-number prompt clears before it asks.
enum class TPromptLines { Line2, Lines3And2 };
// Asks on window line 2 for at most 10 s; the number 1 to EventTable.Count() typed, or 0 after
// "There is no event with this number." and a pause of 2 s.
int AskEventNumber(const std::string& prompt, TPromptLines lines);
