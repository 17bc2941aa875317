#include "IniFiles.h"

#include "AsciiCase.h"
#include "Files.h"

#include <algorithm>
#include <string_view>

namespace {

// Longest line the reader keeps; the rest of a longer line is skipped.
constexpr std::size_t kMaxLine = 255;
// Room made for the entries of each section read: an event section has 32 keys.
constexpr std::size_t kParsedEntries = 32;
constexpr char kCtrlZ = '\x1a';

// Folds the same letters as SameName, so that a lookup in the index and a direct comparison agree
// on which names are equal.
std::string LowerName(const std::string& name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

// The text without its leading and trailing blanks (only character 32 counts).
std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Pops the token before the first separator off the front of text, the separator with it; with
// no separator the token is all of text.
std::string_view SplitToken(std::string_view& text, char separator)
{
    const auto pos = text.find(separator);
    if (pos == std::string_view::npos) {
        const std::string_view token = text;
        text = {};
        return token;
    }
    const std::string_view token = text.substr(0, pos);
    // Only the first separator counts: "a=b=c" gives the token "a" and leaves "b=c", so a value
    // may itself contain the separator.
    text.remove_prefix(pos + 1);
    return token;
}

// Position of the first line end (CR or LF) at or after start, or the text's size.
std::size_t LineEnd(std::string_view text, std::size_t start)
{
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    return end;
}

// Calls handle for each line of the text: lines end at CR LF, CR or LF, Ctrl-Z ends the text,
// and each line is cut to kMaxLine characters.
template <typename Handler> void ForEachLine(std::string_view text, Handler&& handle)
{
    // Without a Ctrl-Z, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find(kCtrlZ));
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = LineEnd(text, start);
        // Only the part handed on is cut. The next start comes from the real line end, so the tail
        // of a long line is not taken for a line of its own.
        handle(text.substr(start, std::min(end - start, kMaxLine)));
        start = end + 1;
        // CR LF counts as one line end: in "a\r\nb" end is 1, start becomes 2, finds the LF there
        // and moves on to 3.
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = LowerAscii(c);
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

// The value of a non-empty run of digits of the base, when it stays within the limit.
bool DigitsValue(std::string_view digits, unsigned base, std::uint64_t limit, std::uint64_t& value)
{
    if (digits.empty())
        return false;
    value = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        // HexDigit also accepts letters, so the base has to be tested here: "a" gives 10, which
        // base 10 refuses.
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            return false;
        // This cannot overflow: value was within the limit after the previous digit, and the
        // limits in use fit in 32 bits, so one more digit stays far inside 64 bits.
        value = value * base + static_cast<unsigned>(digit);
        if (value > limit)
            return false;
    }
    return true;
}

// A key read from a line that began with a blank and then "[", "#", "%" or ";": written at the
// start of a line it would read back as a header or a comment, so the write-back puts the blank
// back (the reader trims it again).
bool StartsLikeHeaderOrComment(const std::string& key)
{
    return !key.empty() && (key[0] == '[' || key[0] == '#' || key[0] == '%' || key[0] == ';');
}

} // namespace

bool TIniReader::Exists(const std::string& path) const
{
    return StatFile(path).Found;
}

TReadResult TIniReader::Read(const std::string& path, std::string& content) const
{
    return ReadFileContent(path, content);
}

const TIniReader& TIniReader::Files()
{
    static const TIniReader files;
    return files;
}

bool SameName(const std::string& a, const std::string& b)
{
    return SameTextAscii(a, b);
}

bool IniStrToInt(const std::string& text, TIniVariant variant, std::int32_t& value)
{
    const bool setup = variant == TIniVariant::Setup;
    std::string_view rest(text);
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    if (setup) {
        rest = TrimBlanks(rest);
        if (rest.empty()) {
            value = 0;
            return true;
        }
    }
    const bool negative = !rest.empty() && rest.front() == '-';
    const bool signedText = negative || (!rest.empty() && rest.front() == '+');
    if (signedText)
        rest.remove_prefix(1);
    const bool hex = !rest.empty() && rest.front() == '$';
    if (hex) {
        if (setup && signedText)
            return false;
        rest.remove_prefix(1);
    }
    // Hexadecimal takes any 32-bit pattern; decimal digits must fit the signed range (the
    // daemon checks the digits before the sign, the setup the signed result).
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : (setup && negative) ? 2147483648u : 2147483647u;
    std::uint64_t digits = 0;
    if (!DigitsValue(rest, hex ? 16 : 10, limit, digits))
        return false;
    std::uint32_t bits = static_cast<std::uint32_t>(digits);
    if (negative)
        bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
}

int TIniSection::IndexOf(const std::string& key) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (SameName(entries_[i].Key, key))
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer leads into entries_, so it must not be kept across an Append or Delete on this
// section.
const std::string* TIniSection::Find(const std::string& key) const
{
    const int index = IndexOf(key);
    return index < 0 ? nullptr : &entries_[static_cast<std::size_t>(index)].Value;
}

void TIniSection::SetValue(const std::string& key, const std::string& value)
{
    const int index = IndexOf(key);
    if (index < 0)
        Append(key, value);
    else
        entries_[static_cast<std::size_t>(index)].Value = value;
}

void TIniSection::Append(std::string key, std::string value)
{
    if (entries_.empty())
        entries_.reserve(16); // spares a section of a configuration most of its regrowth
    entries_.push_back(Entry { std::move(key), std::move(value) });
}

void TIniSection::Delete(int index)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. DeleteKey relies
    // on this when IndexOf finds no key.
    if (index >= 0 && static_cast<std::size_t>(index) < entries_.size())
        entries_.erase(entries_.begin() + index);
}

TAsciiIniFile::TAsciiIniFile(TIniVariant variant, const std::string& text)
    : variant_(variant)
{
    Parse(text);
}

TAsciiIniFile::TAsciiIniFile(const std::string& fileName, TIniVariant variant, const TIniReader& reader)
    : fileName_(fileName)
    , variant_(variant)
{
    if (!fileName_.empty())
        Load(reader);
}

TAsciiIniFile TAsciiIniFile::FromText(const std::string& text, TIniVariant variant)
{
    // The class can be neither copied nor moved; the return works because the object is built
    // directly in the caller's place.
    return TAsciiIniFile(variant, text);
}

TAsciiIniFile::~TAsciiIniFile()
{
    if (destroyed_)
        return;
    try {
        UpdateFile();
    } catch (...) {
        // A destructor must not throw; callers that care call Destroy.
    }
}

void TAsciiIniFile::Destroy()
{
    // Set before the write, so that when the write raises, the destructor does not try it again.
    destroyed_ = true;
    UpdateFile();
}

void TAsciiIniFile::Load(const TIniReader& reader)
{
    if (!reader.Exists(fileName_)) {
        // No such file: the store starts empty if one could be created there later.
        if (!CanCreateFile(fileName_))
            Error(variant_ == TIniVariant::Setup ? "Cannot open ini-file." : "Cannot open ini file.");
        return;
    }
    std::string content;
    const TReadResult result = reader.Read(fileName_, content);
    if (result == TReadResult::CannotOpen)
        Error(variant_ == TIniVariant::Setup ? "Cannot open ini-file." : "Cannot open ini file.");
    if (result == TReadResult::ReadError)
        throw EInOutError("read error in " + fileName_, 100);
    Parse(content);
    fileRead_ = true;
}

void TAsciiIniFile::Parse(const std::string& text)
{
    ForEachLine(text, [this](std::string_view line) { ParseLine(line); });
}

void TAsciiIniFile::ParseLine(std::string_view line)
{
    if (line.empty())
        return;
    switch (line[0]) {
    case '[': {
        const auto close = line.find(']', 1);
        SetCurrentSection(std::string(line.substr(1, close == line.npos ? line.npos : close - 1)));
        return;
    }
    case '#':
    case '%':
    case ';': return;
    default: break;
    }
    std::string_view rest = line;
    const std::string_view key = TrimBlanks(SplitToken(rest, '='));
    if (!current_)
        SetCurrentSection(std::string());
    // Built in place: a section of a configuration's events takes its keys without regrowth.
    auto& entries = current_->entries_;
    if (entries.empty())
        entries.reserve(kParsedEntries);
    auto& entry = entries.emplace_back();
    entry.Key.assign(key);
    entry.Value.assign(TrimBlanks(rest));
}

std::size_t TAsciiIniFile::TNameHash::operator()(std::string_view name) const
{
    std::size_t hash = 14695981039346656037u; // FNV-1a over the lower-case letters
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211u;
    return hash;
}

bool TAsciiIniFile::TNameEqual::operator()(std::string_view a, std::string_view b) const
{
    return SameTextAscii(a, b);
}

TIniSection* TAsciiIniFile::LookupSection(const std::string& name) const
{
    if (lastLookup_ && SameName(name, lastLookupName_))
        return lastLookup_;
    const auto it = sectionIndex_.find(std::string_view(name));
    if (it == sectionIndex_.end())
        return nullptr;
    lastLookupName_ = name;
    lastLookup_ = it->second;
    return lastLookup_;
}

TIniSection* TAsciiIniFile::AppendSection(const std::string& name)
{
    // Each section is allocated on its own, so growth of sections_ moves only the owning pointers;
    // the addresses in the index and in current_ stay valid.
    auto& added = sections_.emplace_back(name, std::make_unique<TIniSection>());
    sectionIndex_.emplace(LowerName(name), added.second.get());
    return added.second.get();
}

void TAsciiIniFile::SetCurrentSection(const std::string& name)
{
    if (current_ && SameName(name, currentName_))
        return;
    // A header that repeats an earlier name selects the existing section, so the entries of both
    // blocks end up together under the first spelling.
    TIniSection* section = LookupSection(name);
    current_ = section ? section : AppendSection(name);
    currentName_ = name;
}

const std::string* TAsciiIniFile::FindValue(const std::string& section, const std::string& key) const
{
    const TIniSection* found = LookupSection(section);
    return found ? found->Find(key) : nullptr;
}

std::string TAsciiIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    const std::string* value = FindValue(section, key);
    // A key that is present with an empty value gives the empty text, not the default.
    return value ? *value : def;
}

std::int32_t TAsciiIniFile::ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const
{
    const std::string* text = FindValue(section, key);
    std::int32_t value = 0;
    // An empty value gives 0 under Setup but the default under Daemon, where the conversion fails.
    return text && IniStrToInt(*text, variant_, value) ? value : def;
}

bool TAsciiIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const
{
    const std::string* text = FindValue(section, key);
    if (text && SameName(*text, trueString_))
        return true;
    if (text && SameName(*text, falseString_))
        return false;
    return def;
}

void TAsciiIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // Set even when the new value equals the old one, so any write leads to a write-back.
    changed_ = true;
    SetCurrentSection(section);
    current_->SetValue(key, value);
}

void TAsciiIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TAsciiIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? trueString_ : falseString_);
}

void TAsciiIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    if (TIniSection* found = LookupSection(section))
        found->Delete(found->IndexOf(key));
}

void TAsciiIniFile::EraseSection(const std::string& section)
{
    const auto it = std::find_if(
        sections_.begin(), sections_.end(), [&](const auto& entry) { return SameName(entry.first, section); });
    if (it == sections_.end())
        return;
    changed_ = true;
    if (current_ == it->second.get()) {
        current_ = nullptr;
        currentName_.clear();
    }
    sections_.erase(it);
    lastLookup_ = nullptr;
    sectionIndex_.erase(LowerName(section));
    for (const auto& [name, rest] : sections_) {
        if (SameName(name, section)) {
            sectionIndex_.emplace(LowerName(name), rest.get());
            break;
        }
    }
}

void TAsciiIniFile::ReadSection(const std::string& section, std::vector<std::string>& keys) const
{
    const TIniSection* found = LookupSection(section);
    if (!found)
        return;
    for (const auto& entry : found->Entries())
        keys.push_back(entry.Key);
}

void TAsciiIniFile::ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const
{
    const TIniSection* found = LookupSection(section);
    if (!found)
        return;
    for (const auto& entry : found->Entries()) {
        std::string line = entry.Key + "=" + entry.Value;
        // The cut affects only the listed line; the stored value stays whole, and Serialize writes
        // it in full.
        if (line.size() > kMaxLine)
            line.resize(kMaxLine);
        lines.push_back(std::move(line));
    }
}

void TAsciiIniFile::Error(const std::string& message) const
{
    throw EIniFileError(message);
}

std::string TAsciiIniFile::Serialize() const
{
    std::string out;
    for (const auto& [name, section] : sections_) {
        // The unnamed section needs its "[]" header after another section, or its entries
        // would read back as the other section's.
        const bool header = !name.empty() || !out.empty();
        if (header)
            out += "[" + name + "]\r\n\r\n";
        for (const auto& entry : section->Entries()) {
            if (StartsLikeHeaderOrComment(entry.Key))
                out += ' ';
            out += entry.Key;
            out += '=';
            out += entry.Value;
            out += "\r\n";
        }
        if (header)
            out += "\r\n";
    }
    return out;
}

void TAsciiIniFile::UpdateFile()
{
    if (!changed_ || fileName_.empty())
        return;
    WriteFileAtomic(fileName_, Serialize());
    changed_ = false;
}
