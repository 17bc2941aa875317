// Small file, text and console routines the daemon's units share.
#pragma once

#include <string>

// True when a file or directory matches the name (wildcards allowed); an empty name is false.
bool FileFound(const std::string& path);
// Dir is the text before the last "\" or "/", Name the text after it; no separator: Dir empty.
void SplitPath(const std::string& path, std::string& dir, std::string& name);
// Deletes one file; reports a failure on the console, raises nothing.
void DeleteFileVerbose(const std::string& path);
std::string TwoDigits(int n);
// ASCII letters a-z to A-Z only.
std::string UpperStr(const std::string& s);
std::string ReverseStr(const std::string& s);
// The text as one word of a parameter text, which is split as a shell splits words: quoted
// when it holds blanks, quotes, backslashes or other characters the shell treats specially.
std::string ShellWord(const std::string& text);
// Path of a name in a directory, with "/" between them.
std::string JoinPath(const std::string& dir, const std::string& name);

// Shows "S seconds.  " counting down in 100 ms steps; the key that ends it, or a blank.
char Countdown(int seconds);
// Reads a line of at most 255 characters for at most Seconds; Enter ends it early.
void ReadLineTimed(std::string& text, int seconds);
// Clears the rest of the line, writes the text with a line end and waits.
void ShowMessageWait(const std::string& text, int milliseconds);
