// Text INI file store: the whole file in memory, written back whole after a change.
#pragma once

#include "Errors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class EIniFileError : public Exception {
public:
    using Exception::Exception;
};

// The two readers differ in line ends, integer conversion and the open-error text.
enum class TIniVariant {
    Setup,  // line ends CR LF, CR, LF; empty integer gives 0; "Cannot open ini-file."
    Daemon, // line ends only at CR; strict 32-bit integers; "Cannot open ini file."
};

class TIniSection {
public:
    struct Entry {
        std::string Key;
        std::string Value;
    };
    // Index of the first entry of the key (names compare ASCII case-blind) and its value; -1 and "".
    int GetValue(const std::string& key, std::string& value) const;
    // Replaces the value of the first entry of the key, or appends a new entry.
    void SetValue(const std::string& key, const std::string& value);
    void Append(const std::string& key, const std::string& value);
    void Delete(int index);
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

class TAsciiIniFile {
public:
    // Reads the whole file; an empty name gives a store that never touches the disk.
    // Raises EIniFileError when the file exists but cannot be read, or cannot be created;
    // EInOutError on a read error.
    explicit TAsciiIniFile(const std::string& fileName, TIniVariant variant = TIniVariant::Setup);
    // A store parsed from text, with no file behind it.
    static std::unique_ptr<TAsciiIniFile> FromText(const std::string& text,
                                                   TIniVariant variant = TIniVariant::Setup);
    // Writes the file back when changed (see Destroy) and swallows any error of that write.
    ~TAsciiIniFile();
    TAsciiIniFile(const TAsciiIniFile&) = delete;
    TAsciiIniFile& operator=(const TAsciiIniFile&) = delete;

    // Writes the file back when Changed is set and the name is not empty; raises EInOutError
    // when that fails, leaving the old file whole. Afterwards the store is clean.
    void Destroy();

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def);
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def);
    bool ReadBool(const std::string& section, const std::string& key, bool def);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void DeleteKey(const std::string& section, const std::string& key);
    void EraseSection(const std::string& section);
    void ReadSection(const std::string& section, std::vector<std::string>& keys);
    void ReadSectionValues(const std::string& section, std::vector<std::string>& lines);
    const std::string& GetFileName() const { return fileName_; }
    [[noreturn]] void Error(const std::string& message);

    bool Changed() const { return changed_; }
    // The whole content as the write-back would write it.
    std::string Serialize() const;

protected:
    virtual void InitOptions() {}

private:
    TAsciiIniFile(TIniVariant variant);
    void Parse(const std::string& text);
    void SetCurrentSection(const std::string& name);
    bool FindSection(const std::string& name);
    void UpdateFile();

    std::string fileName_;
    TIniVariant variant_;
    std::vector<std::pair<std::string, std::unique_ptr<TIniSection>>> sections_;
    std::string currentName_;
    TIniSection* current_ = nullptr;
    bool changed_ = false;
    std::string trueString_ = "True";
    std::string falseString_ = "False";
    bool sortSections_ = false;
    bool sortKeys_ = false;
};

// ASCII case-blind name comparison of the store.
bool SameName(const std::string& a, const std::string& b);
// Integer conversion of each variant; false when the text is no integer.
bool IniStrToInt(const std::string& text, TIniVariant variant, std::int32_t& value);
