// Path names: splitting, joining, wildcard tests and the configuration file search.
#pragma once

#include <string>

// True when a file or directory matches the name (wildcards allowed); an empty name is false.
bool FileFound(const std::string& path);
// Dir is the text before the last "\" or "/", Name the text after it; no separator: Dir empty.
void SplitPath(const std::string& path, std::string& dir, std::string& name);
// Path of a name in a directory, with "/" between them.
std::string JoinPath(const std::string& dir, const std::string& name);

// Tries name, then ./name, then $ETC/name (/name without ETC); only a regular file matches and
// no wildcard is expanded. Replaces name with the candidate that matched; false and name
// untouched when none does.
bool FindCfgFile(std::string& name);
