// The daemon's console screens.
#pragma once

class TEvent;

void WriteHeader();
void WriteGreeting(int column, int line);
void WriteStatus();
void WriteEventLine(const TEvent& event);
void ShowOneEvent();
void ShowKeyHelp();
void ShowInternals();
// Writes the usage text and ends the process with exit code 0.
[[noreturn]] void ShowUsage();
