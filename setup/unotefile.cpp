/*
 * Converts between notes and the parameter text of an event, and reads and writes the note files.
 * NamedNoteFile() recognises the form that LongNoteParameters() builds, and ChooseNoteFile()
 * relies on it to see which files other events already use. Both parameter builders share
 * BeepPrefix().
 */
#include "unotefile.h"

#include "Files.h"
#include "Paths.h"
#include "ShellWords.h"
#include "uconfig.h"

#include <regex>

namespace {

// The trailing space belongs to the prefix so that callers can simply join it: 3 gives "-b3 ",
// while 0 or 5 gives an empty string.
std::string BeepPrefix(int beep)
{
    return beep >= 1 && beep <= 4 ? "-b" + std::to_string(beep) + " " : std::string();
}

bool IsBeepWord(const std::string& word)
{
    static const std::regex beep("-b[0-9]+");
    return std::regex_match(word, beep);
}

bool HasNoteFileForm(const std::string& file)
{
    static const std::regex name("e[0-9]+note\\.vkd");
    const std::size_t slash = file.find_last_of('/');
    return std::regex_match(slash == std::string::npos ? file : file.substr(slash + 1), name);
}

} // namespace

std::string NoteFileName(const std::string& workDir, int n)
{
    return JoinPath(workDir, "e" + std::to_string(n) + "note.vkd");
}

std::optional<std::string> NamedNoteFile(const std::string& parameters)
{
    const auto words = SplitShellWords(parameters);
    if (!words || words->empty())
        return std::nullopt;
    // A beep word is skipped only when a second word follows. For "-b2 -f/w/e3note.vkd" first is 1
    // and /w/e3note.vkd is returned; a lone "-b2" is tested as the file word and fails.
    std::size_t first = words->size() == 2 && IsBeepWord((*words)[0]) ? 1 : 0;
    if (words->size() - first != 1)
        return std::nullopt;
    const std::string& word = (*words)[first];
    if (word.size() <= 2 || word.compare(0, 2, "-f") != 0 || !HasNoteFileForm(word.substr(2)))
        return std::nullopt;
    return word.substr(2);
}

std::string ChooseNoteFile(const TSetup& setup, int noteNumber, int eventCount, const std::string& ownParameters)
{
    if (const auto own = NamedNoteFile(ownParameters))
        return *own;
    // Ends because each other event can block at most one name. If event 4 names the file of note
    // 2, a new note for event 2 gets number 3, unless that is taken too.
    for (int k = noteNumber;; ++k) {
        const std::string file = NoteFileName(setup.WorkDir, k);
        bool taken = false;
        for (int n = 1; n <= eventCount && n <= MaxEvents && !taken; ++n) {
            const TEvent* e = setup.EventTable[n].get();
            taken = n != noteNumber && e && NamedNoteFile(e->Parameters) == file;
        }
        if (!taken)
            return file;
    }
}

std::string ShortNoteParameters(const std::string& text, int beep)
{
    const std::string prefix = BeepPrefix(beep);
    const std::size_t room = FieldMaxLength("Parameters") - prefix.size();
    // Escapes only lengthen the word, so the longest text that fits is found by cutting.
    std::string cut = CutText(text, room);
    std::string word = DoubleQuotedShellWord(cut);
    // Quotes the shortened text afresh on each pass. Ten plain letters with room for 10 make a
    // word of 12, so two cuts leave eight letters and both quotes.
    while (word.size() > room) {
        cut = CutText(cut, cut.size() - 1);
        word = DoubleQuotedShellWord(cut);
    }
    return prefix + word;
}

std::string LongNoteParameters(const std::string& file, int beep)
{
    return BeepPrefix(beep) + ShellWord("-f" + file);
}

void WriteNoteFile(const std::string& file, const std::vector<std::string>& lines)
{
    std::string content;
    for (const std::string& line : lines)
        content += line + "\r\n";
    WriteFileAtomic(file, content);
}

bool ReadNoteFile(const std::string& file, std::vector<std::string>& lines)
{
    lines.clear();
    std::vector<std::string> read;
    const bool ok = ReadTextLines(file, read);
    for (const std::string& line : read) {
        std::string rest = line;
        // The body runs at least once, so a blank line stays in the result as an empty entry. With
        // a limit of 255, a line of 600 plain characters becomes pieces of 255, 255 and 90.
        do {
            std::string piece = CutText(rest, MaxTextLength);
            // When CutText() yields nothing although text is left, one byte is taken, so the loop
            // still moves on.
            if (piece.empty())
                piece = rest.substr(0, 1);
            rest.erase(0, piece.size());
            lines.push_back(std::move(piece));
        } while (!rest.empty());
    }
    return ok;
}
