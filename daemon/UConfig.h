// Reading and checking the configuration file.
#pragma once

// Reads the whole configuration into the settings and a new event table, then checks both.
// Raises EIniFileError when the file cannot be opened; conversion errors of an event's time
// and date keys become the event's error text.
void CfgRead();
// Batch-file events through the command processor, and the mail settings.
void CfgReadProof();
// Each event's own check and first next start.
void CfgReadProofEvents();
