// Helpers of the INI store tests: whole-file bytes and their lines; the tests' temporary
// directories are TTempDir.
#pragma once

#include "TempDir.h"

#include <string>
#include <vector>

// The whole content of a file; fails the test when it cannot be read.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// The text split at CR LF; a CR LF at the very end gives no empty last line.
std::vector<std::string> CrLfLines(const std::string& text);
