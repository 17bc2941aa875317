#include "CfgFormat.h"

#include "DateText.h"
#include "Errors.h"
#include "IniFiles.h"

#include <algorithm>
#include <array>

namespace CfgFormat {

namespace {

// Marks a key that is not in the file, so that a missing key and an empty value differ.
const std::string kMissing("\x01missing");

template <class TRead> std::optional<TDateTime> ReadOrNone(TRead read)
{
    try {
        return read();
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> ReadKeyText(const TAsciiIniFile& ini, const std::string& section, const std::string& key)
{
    std::string text = ini.ReadString(section, key, kMissing);
    if (text == kMissing)
        return std::nullopt;
    return text;
}

namespace {

std::optional<TDateTime> ReadMomentKey(const TAsciiIniFile& ini, const std::string& section, const std::string& key,
    std::optional<TDateTime> (*ofText)(const std::string&))
{
    const std::optional<std::string> text = ReadKeyText(ini, section, key);
    return text ? ofText(*text) : 0.0;
}

} // namespace

std::string EventSection(int n)
{
    return "Event " + std::to_string(n);
}

std::string ShortDayName(int day)
{
    static const std::array<const char*, 7> names = { "Su", "Mo", "Tu", "We", "Th", "Fr", "Sa" };
    return day >= 1 && day <= 7 ? names[static_cast<std::size_t>(day - 1)] : "";
}

std::string CutName(const std::string& name)
{
    return name.substr(0, MaxNameLength);
}

std::int32_t ReadStrictInteger(
    const TAsciiIniFile& ini, const std::string& section, const std::string& key, std::int32_t def)
{
    std::int32_t value = 0;
    const std::optional<std::string> text = ReadKeyText(ini, section, key);
    return text && IniStrToInt(*text, TIniVariant::Daemon, value) ? value : def;
}

int ReadEventCount(const TAsciiIniFile& ini)
{
    return std::clamp(ReadStrictInteger(ini, Events, NoOfEvents, 0), 0, MaxEvents);
}

std::optional<TDateTime> TimeOfText(const std::string& text)
{
    return ReadOrNone([&] { return TolerantStrToTime(text); });
}

std::optional<TDateTime> DateOfText(const std::string& text)
{
    return ReadOrNone([&] { return TolerantStrToDate(text); });
}

std::optional<TDateTime> ReadTimeKey(const TAsciiIniFile& ini, const std::string& section, const std::string& key)
{
    return ReadMomentKey(ini, section, key, TimeOfText);
}

std::optional<TDateTime> ReadDateKey(const TAsciiIniFile& ini, const std::string& section, const std::string& key)
{
    return ReadMomentKey(ini, section, key, DateOfText);
}

} // namespace CfgFormat
