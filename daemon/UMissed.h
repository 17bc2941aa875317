// The unmissable-events file.
#pragma once

#include "UStart.h"
#include "UWaits.h"

#include <string>

struct TSettings;

// Writes the table's unmissable events into the file, whole or not at all; logs the outcome.
void WriteUnmissableEvents(const std::string& missPath, const TEventTable& table, TLog& log);
// Starts the missed unmissable events of the file once each, then rewrites the file.
void ProofUnmissableEvents(
    const TStarts& starts, const TSettings& settings, const std::string& missPath, const TBreakCheck& checkBreak);
// Position of the first event whose name equals the text exactly; 0 when none does.
int FindEventExact(const TEventTable& table, const std::string& name);
