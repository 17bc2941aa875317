// Small file, text and console routines the daemon's units share.
#pragma once

#include <string>

// Deletes one file; reports a failure on the console, raises nothing.
void DeleteFileVerbose(const std::string& path);
std::string TwoDigits(int n);
// ASCII letters a-z to A-Z only.
std::string UpperStr(const std::string& s);
std::string ReverseStr(const std::string& s);

// Shows "S seconds.  " counting down each second; the key that ends it, or a blank.
char Countdown(int seconds);
// Reads a line of at most 255 characters for at most Seconds; Enter ends it early.
void ReadLineTimed(std::string& text, int seconds);
// Clears the rest of the line, writes the text with a line end and waits.
void ShowMessageWait(const std::string& text, int milliseconds);
