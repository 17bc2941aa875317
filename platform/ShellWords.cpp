/*
 * Splits parameter texts into words in one pass and, in the other direction, quotes a text so that
 * the split returns it unchanged. Both directions rest on the same set of characters that a
 * backslash escapes inside double quotes, so a change to that set affects splitting and quoting
 * together.
 */
#include "ShellWords.h"

#include <string_view>

namespace {

// Characters that a backslash quotes inside double quotes.
constexpr std::string_view escapable = "$`\"\\\n";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Appends a double-quoted part; Pos stands on the opening quote and is left on the closing one.
bool AppendDoubleQuoted(const std::string& text, size_t& pos, std::string& word)
{
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"')
            return true;
        // Before any other character the backslash stays in the word: "a\b" keeps all three
        // characters. Before a line break both vanish.
        if (c == '\\' && pos + 1 < text.size() && escapable.find(text[pos + 1]) != std::string_view::npos) {
            ++pos;
            if (text[pos] != '\n')
                word += text[pos];
        } else {
            word += c;
        }
    }
    return false;
}

} // namespace

std::optional<std::vector<std::string>> SplitShellWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from the word's length, so that '' or "" still yields an empty word.
    bool inWord = false;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (IsBlank(c)) {
            if (inWord)
                words.push_back(std::move(word));
            // Needed after the move above, which leaves the string's content unspecified.
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            const size_t close = text.find('\'', pos + 1);
            if (close == std::string::npos)
                return std::nullopt;
            word.append(text, pos + 1, close - pos - 1);
            pos = close;
            inWord = true;
        } else if (c == '"') {
            if (!AppendDoubleQuoted(text, pos, word))
                return std::nullopt;
            // A backslash at the very end of the text fails this test and is taken literally
            // below.
            inWord = true;
        } else if (c == '\\' && pos + 1 < text.size()) {
            ++pos;
            if (text[pos] != '\n') {
                word += text[pos];
                inWord = true;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string ShellWord(const std::string& text)
{
    // An empty text must be quoted too, or it would vanish in the split.
    if (!text.empty() && text.find_first_of(" \t\n'\"\\$`;&|<>()*?[]{}~#!") == std::string::npos)
        return text;
    std::string quoted = "'";
    // A single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string DoubleQuotedShellWord(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        // A line break goes in bare, since the split would drop it after a backslash.
        if (c != '\n' && escapable.find(c) != std::string_view::npos)
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}
