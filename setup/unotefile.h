// Note events without widgets: the note file's name and bytes, and the parameter text that hands
// a note to the note program.
#pragma once

#include "udef.h"

#include <optional>
#include <string>
#include <vector>

// The note file of note number n: WorkDir + "/e" + n + "note.vkd".
std::string NoteFileName(const std::string& workDir, int n);

// The note file that a note event's parameter text names: the words are an optional "-bN" and
// one word "-f" + a file whose name has the note file's form. None for any other text.
std::optional<std::string> NamedNoteFile(const std::string& parameters);

// The note file for a note of event noteNumber: the file its own parameters name, else the first
// of the note files from noteNumber on that the parameters of none of the other events 1 to
// eventCount name, so one event's note never overwrites another's.
std::string ChooseNoteFile(const TSetup& setup, int noteNumber, int eventCount, const std::string& ownParameters);

// Parameter texts of a note event. beep 1 to 4 puts "-bN " in front; any other level nothing.
// A short note is the text between double quotes, escaped so that the daemon's word splitting
// gives it back whole; the text is cut so that the whole parameter text fits the configuration
// line and keeps its closing quote. A long note is "-f" + the file as one word.
std::string ShortNoteParameters(const std::string& text, int beep);
std::string LongNoteParameters(const std::string& file, int beep);

// Writes the lines, each followed by CR LF, replacing the file atomically; raises EInOutError.
void WriteNoteFile(const std::string& file, const std::vector<std::string>& lines);
// The file's lines (ending at CR LF, CR or LF), a longer line split after 255 characters; false
// when the file cannot be read (lines then holds what was read).
bool ReadNoteFile(const std::string& file, std::vector<std::string>& lines);
