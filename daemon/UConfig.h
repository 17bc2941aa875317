// Reading and checking the configuration file.
#pragma once

#include "UDaemon.h"
#include "UEventTable.h"

#include <optional>
#include <string>
#include <vector>

class TAsciiIniFile;

// What one read of the configuration gives.
struct TConfig {
    TSettings Settings;
    TPaths Paths;
    TEventSlots Events;
    int Count = 0;
    // False when the kill list file could not be read: the list in use is kept.
    bool KillListRead = false;
    // Lines for the user about settings the read had to change; each is shown with a pause.
    std::vector<std::string> Notices;
};

// Reads the settings and the events of the store, then checks both. WorkDir and CfgPathName of
// paths are kept and give the defaults of the other paths. Conversion errors of an event's time
// and date keys become the event's error text.
TConfig CfgRead(const TAsciiIniFile& ini, const TPaths& paths);
// Batch-file events through the command processor, and the mail settings; for events 1 to count
// of a read that is about to be put in place.
void CfgReadProof(TConfig& config);
// Each event's own check and first next start.
void CfgReadProofEvents(TEventSlots& table, int count);

// What a read of the configuration file puts in place, the log it enables again, and the reader
// of the file. Paths.CfgPathName names the file.
struct TConfigTarget {
    TSettings& Settings;
    TPaths& Paths;
    TEventTable& Table;
    TLog& Log;
    const TIniReader& Reader;
};
// The daemon's parts that a configuration read puts in place.
TConfigTarget ConfigTargetOf(TDaemon& daemon);

// Reads the configuration file and puts settings, paths and events in place; logging is enabled
// again. Raises EIniFileError when the file cannot be opened. The notices of the read.
std::vector<std::string> LoadConfig(const TConfigTarget& target);
// LoadConfig for a reread: a file that is missing or cannot be opened or read leaves everything
// in use and gives nothing.
std::optional<std::vector<std::string>> LoadConfigAgain(const TConfigTarget& target);
