// The daemon's console screens.
#pragma once

class TDaemon;
namespace velkodar {
class TEvent;
}
using velkodar::TEvent;

void WriteHeader(const TDaemon& daemon);
void WriteGreeting(int column, int line);
void WriteStatus(const TDaemon& daemon);
void WriteEventLine(const TEvent& event);
void ShowOneEvent(const TDaemon& daemon);
void ShowKeyHelp(const TDaemon& daemon);
void ShowInternals(const TDaemon& daemon);
// Writes the usage text and ends the process with exit code 0.
[[noreturn]] void ShowUsage();
