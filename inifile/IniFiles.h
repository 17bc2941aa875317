// Text INI file store: the whole file in memory, written back whole after a change.
#pragma once

#include "Errors.h"
#include "Files.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class EIniFileError : public Exception {
public:
    using Exception::Exception;
};

// The two readers differ in integer conversion and the open-error text; both end lines at CR LF,
// CR or LF.
enum class TIniVariant {
    Setup, // empty integer gives 0; "Cannot open ini-file."
    Daemon, // strict 32-bit integers; "Cannot open ini file."
};

// The entries of one section in file order; keys may repeat and the first one counts.
class TIniSection {
public:
    struct Entry {
        std::string Key;
        std::string Value;
    };
    // Replaces the value of the first entry of the key, or appends a new entry.
    void SetValue(const std::string& key, const std::string& value);
    // Adds an entry at the end, even when the key is already there.
    void Append(std::string key, std::string value);
    // Removes the entry at the index; an index out of range does nothing.
    void Delete(int index);
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    friend class TAsciiIniFile;
    // Index of the first entry of the key (names compare ASCII case-blind), or -1.
    int IndexOf(const std::string& key) const;
    // The value of the first entry of the key, or none.
    const std::string* Find(const std::string& key) const;

    std::vector<Entry> entries_;
};

// How a store reads its file: whether it is there, then its whole content. Files() reads the
// files themselves; a test derives a reader that changes the file between the two.
class TIniReader {
public:
    virtual ~TIniReader() = default;
    virtual bool Exists(const std::string& path) const;
    virtual TReadResult Read(const std::string& path, std::string& content) const;
    static const TIniReader& Files();
};

class TAsciiIniFile {
public:
    // Reads the whole file with the reader; an empty name gives a store that never touches the
    // disk, a missing file an empty store (nothing is created before a write-back). Raises
    // EIniFileError when the file exists but cannot be read, or cannot be created.
    explicit TAsciiIniFile(const std::string& fileName, TIniVariant variant = TIniVariant::Setup,
        const TIniReader& reader = TIniReader::Files());
    // A store parsed from text, with no file behind it (it never writes one).
    static TAsciiIniFile FromText(const std::string& text, TIniVariant variant = TIniVariant::Setup);
    // Writes the file back when changed, unless Destroy ran, and swallows any error of that write.
    ~TAsciiIniFile();
    TAsciiIniFile(const TAsciiIniFile&) = delete;
    TAsciiIniFile& operator=(const TAsciiIniFile&) = delete;

    // Writes a changed store with a file name back; raises EInOutError with the old file left
    // whole. Success clears Changed; a failure leaves it set, so a second call tries again.
    void Destroy();

    // The readers answer the first entry of the key in the section, or the default when either is
    // missing or the value does not convert (IniStrToInt; "True"/"False" in any case).
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    // The writers set Changed and replace the first entry of the key, or append one to the
    // section, which is appended to the store when missing. Integers go as plain decimal.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    // Removes the first entry of the key; leaves Changed as it is.
    void DeleteKey(const std::string& section, const std::string& key);
    // Removes the section with its entries and sets Changed; nothing when it is missing.
    void EraseSection(const std::string& section);
    // Append the section's keys, or its "key=value" lines cut to 255 characters, to the list.
    void ReadSection(const std::string& section, std::vector<std::string>& keys) const;
    void ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const;
    // Raises EIniFileError with the message.
    [[noreturn]] void Error(const std::string& message) const;

    // True after a write or an erase, until a successful write-back.
    bool Changed() const { return changed_; }
    // True when the store was filled from an existing file (false for a missing one).
    bool FileRead() const { return fileRead_; }
    // The whole content as the write-back would write it.
    std::string Serialize() const;

private:
    TAsciiIniFile(TIniVariant variant, const std::string& text);
    void Load(const TIniReader& reader);
    void Parse(const std::string& text);
    void ParseLine(std::string_view line);
    // Selects the section for the parser and the writers, appending it when missing.
    void SetCurrentSection(const std::string& name);
    TIniSection* LookupSection(const std::string& name) const;
    TIniSection* AppendSection(const std::string& name);
    const std::string* FindValue(const std::string& section, const std::string& key) const;
    void UpdateFile();

    std::string fileName_;
    TIniVariant variant_;
    std::vector<std::pair<std::string, std::unique_ptr<TIniSection>>> sections_;
    std::string currentName_;
    TIniSection* current_ = nullptr;
    bool changed_ = false;
    std::string trueString_ = "True";
    std::string falseString_ = "False";
    // Names hashed and compared as the store compares them, so that any text looks a name up
    // without a lower-cased copy.
    struct TNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct TNameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    // Lower-cased name to the first section of that name, kept in step with sections_.
    std::unordered_map<std::string, TIniSection*, TNameHash, TNameEqual> sectionIndex_;
    // The section the last lookup found, under the name it was looked up by: readers take the
    // keys of one section after another. An erase forgets it.
    mutable std::string lastLookupName_;
    mutable TIniSection* lastLookup_ = nullptr;
    bool destroyed_ = false;
    bool fileRead_ = false;
};

// ASCII case-blind name comparison of the store.
bool SameName(const std::string& a, const std::string& b);
// Integer conversion of each variant; false when the text is no integer.
bool IniStrToInt(const std::string& text, TIniVariant variant, std::int32_t& value);
