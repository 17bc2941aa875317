// Parameter texts as word lists: the shell's word splitting without any expansion.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Splits a parameter text into words as a POSIX shell does, without any expansion: blanks
// and tabs separate, single and double quotes group, backslash quotes as in sh. Nothing when
// a quote is not closed.
std::optional<std::vector<std::string>> SplitShellWords(const std::string& text);

// The text as one word of a parameter text: quoted when it holds blanks, quotes, backslashes
// or other characters the shell treats specially, so that SplitShellWords gives it back whole.
std::string ShellWord(const std::string& text);

// The text between double quotes, with the characters that stay special inside them ($ ` " \)
// escaped by a backslash, so that SplitShellWords gives it back as one word.
std::string DoubleQuotedShellWord(const std::string& text);
