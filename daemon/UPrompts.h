// The console prompts: a countdown, timed line input and a message with a pause. Each wait ends
// on a key or its time; the break check it is given raises when the break signal arrives.
#pragma once

#include "UWaits.h"

#include <string>

// Shows "S seconds.  " counting down each second; the key that ends it, or a blank.
char Countdown(const TBreakCheck& checkBreak, int seconds);
// Reads a line of at most 255 characters for at most Seconds; Enter ends it early.
void ReadLineTimed(const TBreakCheck& checkBreak, std::string& text, int seconds);
// Clears the rest of the line, writes the text with a line end and waits.
void ShowMessageWait(const TBreakCheck& checkBreak, const std::string& text, int milliseconds);
// Window lines the event-number prompt clears before it asks.
enum class TPromptLines { Line2, Lines3And2 };
// Asks on window line 2 for at most 10 s; the number 1 to eventCount typed, or 0 after
// "There is no event with this number." and a pause of 2 s.
int AskEventNumber(const TBreakCheck& checkBreak, const std::string& prompt, TPromptLines lines, int eventCount);
