// Checks shared by the INI fuzz targets: parse, query, write back and parse again.
#pragma once

#include "IniFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

// Stops at the first UndefinedBehaviorSanitizer report, so that it counts as a finding.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace fuzz_ini {

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Section names as the write-back lays them out: the text of each "[...]" header line.
inline std::vector<std::string> HeaderNames(const std::string& written)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < written.size()) {
        auto end = written.find("\r\n", start);
        if (end == std::string::npos)
            end = written.size();
        if (written[start] == '[' && end > start + 1 && written[end - 1] == ']')
            names.push_back(written.substr(start + 1, end - start - 2));
        start = end + 2;
    }
    return names;
}

// A number that converts must come back unchanged through the writer's decimal text.
inline void CheckIntegerRoundTrip(std::int32_t value, TIniVariant variant)
{
    std::int32_t again = 0;
    const bool converts = IniStrToInt(std::to_string(value), variant, again);
    if (variant == TIniVariant::Daemon && value == std::numeric_limits<std::int32_t>::min()) {
        Require(!converts, "daemon takes no -2147483648");
        return;
    }
    Require(converts && again == value, "written integer reads back");
}

// The line ReadSectionValues gives for an entry.
inline std::string EntryLine(const std::string& key, const std::string& value)
{
    return (key + "=" + value).substr(0, 255);
}

// Every key listed by ReadSection answers the value of its first entry, converted as the
// readers convert it.
inline void CheckSection(const TAsciiIniFile& ini, const std::string& name, TIniVariant variant)
{
    std::vector<std::string> keys;
    std::vector<std::string> lines;
    ini.ReadSection(name, keys);
    ini.ReadSectionValues(name, lines);
    Require(keys.size() == lines.size(), "one line per key");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string value = ini.ReadString(name, keys[i], "");
        std::size_t first = 0;
        while (!SameName(keys[first], keys[i]))
            ++first;
        Require(lines[first] == EntryLine(keys[first], value), "first entry is read");
        std::int32_t number = 0;
        if (IniStrToInt(value, variant, number)) {
            Require(ini.ReadInteger(name, keys[i], 12345) == number, "integer read");
            CheckIntegerRoundTrip(number, variant);
        }
        const bool ifTrue = ini.ReadBool(name, keys[i], true);
        const bool ifFalse = ini.ReadBool(name, keys[i], false);
        if (SameName(value, "True"))
            Require(ifTrue && ifFalse, "True reads as true");
        else if (SameName(value, "False"))
            Require(!ifTrue && !ifFalse, "False reads as false");
        else
            Require(ifTrue && !ifFalse, "other text gives the default");
    }
}

inline void Run(const std::uint8_t* data, std::size_t size, TIniVariant variant)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto ini = TAsciiIniFile::FromText(text, variant);
    const std::string first = ini.Serialize();
    Require(!ini.Changed(), "reading does not change");
    ini.ReadString("", "", "");
    CheckSection(ini, "", variant);
    for (const auto& name : HeaderNames(first))
        CheckSection(ini, name, variant);

    std::int32_t number = 0;
    if (IniStrToInt(text, variant, number))
        CheckIntegerRoundTrip(number, variant);

    // What the write-back writes reads back as the same entries, so writing it again gives the
    // same bytes.
    Require(TAsciiIniFile::FromText(first, variant).Serialize() == first, "write-back reads back the same");

    ini.WriteString("fuzz", "key", text.substr(0, 64));
    Require(ini.Changed(), "write changes");
    ini.EraseSection("fuzz");
    ini.Destroy();
}

} // namespace fuzz_ini
