// The program body of the daemon: start-up, the main loop and the end, every error reported.
#pragma once

// Runs the daemon on the command line's arguments and ends the process with its exit code.
// setUp, when given, runs first in the body: an error it raises is reported as any other.
[[noreturn]] void RunDaemon(int argc, char** argv, void (*setUp)() = nullptr);
