// Small file and text routines the daemon's units share.
#pragma once

#include <string>

// Deletes one file; reports a failure on the console, raises nothing.
void DeleteFileVerbose(const std::string& path);
std::string TwoDigits(int n);
// ASCII letters a-z to A-Z only.
std::string UpperStr(const std::string& s);
std::string ReverseStr(const std::string& s);
