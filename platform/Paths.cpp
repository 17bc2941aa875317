/*
 * Splits and joins path texts without touching the disk; existence tests go to Files.h.
 */
#include "Paths.h"

#include "Files.h"

#include <vector>

bool FileFound(const std::string& path)
{
    return PathMatches(path);
}

void SplitPath(const std::string& path, std::string& dir, std::string& name)
{
    // path must not be the same string as dir or name, as it is read after this.
    dir.clear();
    name.clear();
    const auto pos = path.find_last_of("\\/");
    if (pos == std::string::npos) {
        name = path;
        return;
    }
    // "/a" gives an empty dir, just as "a" does.
    dir = path.substr(0, pos);
    name = path.substr(pos + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    return dir + "/" + name;
}

bool FindCfgFile(std::string& name)
{
    // An empty name would turn the places below into directories.
    if (name.empty())
        return false;
    // At the root GetCurrentDir gives an empty text, so the join is "/name".
    const std::vector<std::string> places = { name, JoinPath(GetCurrentDir(), name),
        JoinPath(GetEnv("ETC").value_or(""), name) };
    for (const auto& place : places) {
        if (FileExists(place)) {
            name = place;
            return true;
        }
    }
    return false;
}
