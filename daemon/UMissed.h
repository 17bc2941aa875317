// The unmissable-events file.
#pragma once

#include <string>

void WriteUnmissableEvents();
// Starts missed unmissable events once each, then rewrites the file.
void ProofUnmissableEvents();
// Position of the first event whose name equals the text exactly; 0 when none does.
int FindEventExact(const std::string& name);
