// Path names: splitting, joining, wildcard tests and the configuration file search.
#pragma once

#include <string>

// True when a file or directory matches the name (wildcards allowed); an empty name is false.
bool FileFound(const std::string& path);
// Dir is the text before the last "\" or "/", Name the text after it; no separator: Dir empty.
void SplitPath(const std::string& path, std::string& dir, std::string& name);
// Path of a name in a directory, with "/" between them.
std::string JoinPath(const std::string& dir, const std::string& name);

// Looks for a configuration file: the name as given, then in the current directory, then in
// the directory named by ETC ("/" + name when ETC is unset). Only a regular file counts; names
// are taken literally. On success the name becomes the candidate found; else it is unchanged.
bool FindCfgFile(std::string& name);
