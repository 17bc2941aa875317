// The unmissable-events file.
#pragma once

#include <string>

class TDaemon;
namespace velkodar {
class TEventTable;
}
using velkodar::TEventTable;

void WriteUnmissableEvents(TDaemon& daemon);
// Starts missed unmissable events once each, then rewrites the file.
void ProofUnmissableEvents(TDaemon& daemon);
// Position of the first event whose name equals the text exactly; 0 when none does.
int FindEventExact(const TEventTable& table, const std::string& name);
