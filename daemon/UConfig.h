// Reading and checking the configuration file.
#pragma once

#include "UVelkoBase.h"

// Reads the whole configuration into the settings and a new event table, then checks both.
// Raises EIniFileError when the file cannot be opened; conversion errors of an event's time
// and date keys become the event's error text.
void CfgRead();
// CfgRead for a reread: a file that is missing or cannot be opened leaves the settings and the
// event table in use and gives false.
bool CfgReadAgain();
// Batch-file events through the command processor, and the mail settings; for events 1 to count
// of a table that CfgRead is about to put in place.
void CfgReadProof(TEventSlots& table, int count);
// Each event's own check and first next start.
void CfgReadProofEvents(TEventSlots& table, int count);
