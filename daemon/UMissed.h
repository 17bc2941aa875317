// The unmissable-events file.
#pragma once

#include <string>

class TDaemon;
class TLog;
namespace velkodar {
class TEventTable;
}
using velkodar::TEventTable;

// Writes the table's unmissable events into the file, whole or not at all; logs the outcome.
void WriteUnmissableEvents(const std::string& missPath, const TEventTable& table, TLog& log);
// Starts missed unmissable events once each, then rewrites the file.
void ProofUnmissableEvents(TDaemon& daemon);
// Position of the first event whose name equals the text exactly; 0 when none does.
int FindEventExact(const TEventTable& table, const std::string& name);
