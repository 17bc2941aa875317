// The daemon's view of a configuration as comparable text, and an untouched save by the editor's
// core: the measure that an untouched save changes nothing the daemon runs.
#pragma once

#include <string>
#include <vector>

namespace untouched {

// Fixes the clock at one moment, the country settings at their defaults and the console in
// memory; once per process, before the first view.
void SetUpOnce();

// What the daemon's configuration read makes of the text, with the directory as its start
// directory (and the current directory, where the kill list file is looked up): every setting,
// the paths, the notices, and per event every field, its list, its first next start and the
// words of its parameters. One line per item.
std::vector<std::string> DaemonView(const std::string& cfgText, const std::string& workDir);

// The view of the text as an untouched save of the editor's core may change it: the editor's
// defaults for a missing CfgReadSem, EmailPrg and EmailPrgParam, an empty colour number as 0,
// and the screen-mode pair as the editor's one radio group holds it.
std::vector<std::string> WithAllowedChanges(
    std::vector<std::string> view, const std::string& cfgText, const std::string& workDir);

// Loads workDir/velkodar.cfg (and its side files) into the editor's core and saves it at once.
void SaveUntouched(const std::string& workDir);

} // namespace untouched
