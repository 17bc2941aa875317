/*
 * Builds the settings for date and time text in layers: the defaults of TCountrySettings, then the
 * time locale, then the user's profile, each layer overwriting only the keys it settles. Locale
 * formats are strftime patterns: composites are expanded, the pattern is split into items, and the
 * order of the fields and the character after the first one give the settings. Country and
 * SetCountry share one static instance, loaded on the first call of either.
 */
#include "CountrySettings.h"

#include "AsciiCase.h"
#include "IniFiles.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kNationalSection = "PM_National";
constexpr std::size_t kMaxMarkChars = 7;
// No INI value can hold a line end, so this default tells a missing key.
const std::string kMissingKey = "\n";

// The first seven characters of a mark, counted as UTF-8 characters so none is cut in half.
std::string LimitMark(const std::string& text)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. The cut falls at
        // the first byte of the eighth character, so "vormittags" becomes "vormitt".
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && chars++ == kMaxMarkChars)
            return text.substr(0, i);
    }
    return text;
}

// A separator is stored as one char, so a byte of a multi-byte UTF-8 character is refused, as are
// control characters. A blank passes.
bool IsAsciiSeparator(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F && c != '%';
}

// ---- USER_INI, section PM_National

int ProfileInteger(const std::string& text)
{
    // Text that IniStrToInt rejects counts as 0: month-day-year for iDate, off for iLzero and
    // iTime.
    std::int32_t value = 0;
    return IniStrToInt(text, TIniVariant::Setup, value) ? value : 0;
}

// Only the first byte of a separator is used, and an empty one keeps what the locale or the
// default gave. An empty s1159 or s2359 does take effect and clears the mark.
void ApplyProfileKey(TCountrySettings& cs, const std::string& key, const std::string& value)
{
    if (key == "sDate") {
        if (!value.empty())
            cs.DateSeparator = value[0];
    } else if (key == "sTime") {
        if (!value.empty())
            cs.TimeSeparator = value[0];
    } else if (key == "iDate") {
        const int order = ProfileInteger(value);
        cs.DateOrder = order >= 0 && order <= 2 ? order : 0;
    } else if (key == "iLzero") {
        cs.LeadingZero = ProfileInteger(value) != 0;
    } else if (key == "iTime") {
        cs.Clock24 = ProfileInteger(value) != 0;
    } else if (key == "s1159") {
        cs.AmText = LimitMark(value);
    } else if (key == "s2359") {
        cs.PmText = LimitMark(value);
    }
}

bool IsRegularFile(const std::string& name)
{
    struct stat info { };
    return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void ApplyUserProfile(TCountrySettings& cs)
{
    const char* fileName = std::getenv("USER_INI");
    if (fileName == nullptr || !IsRegularFile(fileName))
        return;
    try {
        TAsciiIniFile ini(fileName, TIniVariant::Setup);
        for (const char* key : { "sDate", "sTime", "iDate", "iLzero", "iTime", "s1159", "s2359" }) {
            const std::string value = ini.ReadString(kNationalSection, key, kMissingKey);
            if (value != kMissingKey)
                ApplyProfileKey(cs, key, value);
        }
    } catch (const Exception&) {
        // A profile that cannot be read leaves every key to the locale and the defaults.
    }
}

// ---- strftime patterns

struct TFormatItem {
    char Conversion = 0; // 0 for a literal character
    char Literal = 0;
    bool Unpadded = false; // flag "-" or "_"
    bool ZeroPadded = false;
};

// Replaces composite conversions by their parts, so that the later steps can see the fields: "%D"
// becomes "%m/%d/%y". The inserted text is not scanned again, so a "%r" inside ampmFormat is
// copied as it is.
std::string ExpandComposites(const std::string& format, const std::string& ampmFormat)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const char c = format[++i];
        switch (c) {
        case 'D': out += "%m/%d/%y"; break;
        case 'F': out += "%Y-%m-%d"; break;
        case 'T': out += "%H:%M:%S"; break;
        case 'R': out += "%H:%M"; break;
        case 'r': out += ampmFormat.empty() ? "%I:%M:%S %p" : ampmFormat; break;
        default:
            out += '%';
            out += c;
            break;
        }
    }
    return out;
}

// Splits a pattern into conversions and literal bytes: "%-d.%m" gives d with Unpadded, a literal
// dot, and m. "%%" becomes a conversion named '%', not a literal, so it cannot serve as a
// separator.
std::vector<TFormatItem> ParseFormat(const std::string& format)
{
    std::vector<TFormatItem> items;
    for (std::size_t i = 0; i < format.size(); ++i) {
        TFormatItem item;
        if (format[i] != '%') {
            item.Literal = format[i];
            items.push_back(item);
            continue;
        }
        ++i;
        for (; i < format.size() && std::strchr("-_0^#", format[i]) != nullptr; ++i) {
            item.Unpadded = item.Unpadded || format[i] == '-' || format[i] == '_';
            item.ZeroPadded = item.ZeroPadded || format[i] == '0';
        }
        // A field width and the modifiers E and O do not change which field is meant, so they are
        // skipped.
        while (i < format.size() &&
            (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == 'E' || format[i] == 'O'))
            ++i;
        if (i >= format.size())
            break;
        item.Conversion = format[i];
        items.push_back(item);
    }
    return items;
}

// The literal character right after item `index`, when it makes a usable separator.
bool SeparatorAfter(const std::vector<TFormatItem>& items, std::size_t index, char& separator)
{
    if (index + 1 >= items.size() || items[index + 1].Conversion != 0 || !IsAsciiSeparator(items[index + 1].Literal))
        return false;
    separator = items[index + 1].Literal;
    return true;
}

char DateField(char conversion)
{
    switch (conversion) {
    case 'd':
    case 'e': return 'D';
    case 'm':
    case 'b':
    case 'B':
    case 'h': return 'M';
    case 'y':
    case 'Y':
    case 'C':
    case 'G':
    case 'g': return 'Y';
    default: return 0;
    }
}

// A field counts at its first appearance: "%d.%m.%Y" builds "DMY", giving order 1 and the
// separator '.'. Another order of all three fields, such as "YDM", gives 0; with fewer than three
// the order stays as it was.
void ApplyDateFormat(TCountrySettings& cs, const std::string& format)
{
    const std::vector<TFormatItem> items = ParseFormat(format);
    std::string order;
    std::size_t firstField = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const char field = DateField(items[i].Conversion);
        if (field == 0 || order.find(field) != std::string::npos)
            continue;
        if (order.empty())
            firstField = i;
        order += field;
    }
    if (order == "MDY" || order == "DMY" || order == "YMD")
        cs.DateOrder = order == "MDY" ? 0 : order == "DMY" ? 1 : 2;
    else if (order.size() == 3)
        cs.DateOrder = 0;
    if (firstField < items.size())
        SeparatorAfter(items, firstField, cs.DateSeparator);
}

// The first hour conversion decides and later ones are ignored: "%l:%M:%S %p" gives the 12-hour
// clock, no leading zero and ':'.
void ApplyTimeFormat(TCountrySettings& cs, const std::string& format)
{
    const std::vector<TFormatItem> items = ParseFormat(format);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const char c = items[i].Conversion;
        if (c != 'H' && c != 'I' && c != 'k' && c != 'l')
            continue;
        cs.Clock24 = c == 'H' || c == 'k';
        // k and l pad with a blank, so they need the flag 0 to count as zero-padded; "-" or "_"
        // takes the zero from any of the four.
        const bool padsWithZero = c == 'H' || c == 'I' || items[i].ZeroPadded;
        cs.LeadingZero = padsWithZero && !items[i].Unpadded;
        SeparatorAfter(items, i, cs.TimeSeparator);
        return;
    }
}

// ---- LC_TIME

std::string TimeLocaleName()
{
    // The POSIX order of precedence: LC_ALL overrides LC_TIME, which overrides LANG; an empty
    // variable counts as unset.
    for (const char* variable : { "LC_ALL", "LC_TIME", "LANG" }) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

bool IsPlainCLocale(const std::string& name)
{
    std::string folded;
    for (const char c : name)
        if (c != '-')
            folded += LowerAscii(c);
    return folded == "c" || folded == "posix" || folded == "c.utf8";
}

// Owns a locale object for the time category and leaves the locale of the process alone. Copying
// is deleted because two owners would free the same handle twice. Item needs a valid handle, so
// test Valid first.
class TLocaleHandle {
public:
    explicit TLocaleHandle(const std::string& name)
        : locale_(newlocale(LC_TIME_MASK, name.c_str(), locale_t {}))
    {
    }
    ~TLocaleHandle()
    {
        if (locale_ != locale_t {})
            freelocale(locale_);
    }
    TLocaleHandle(const TLocaleHandle&) = delete;
    TLocaleHandle& operator=(const TLocaleHandle&) = delete;

    bool Valid() const { return locale_ != locale_t {}; }
    std::string Item(nl_item item) const
    {
        const char* text = nl_langinfo_l(item, locale_);
        return text != nullptr ? text : "";
    }

private:
    locale_t locale_;
};

void ApplyTimeLocale(TCountrySettings& cs)
{
    const std::string name = TimeLocaleName();
    if (IsPlainCLocale(name))
        return;
    const TLocaleHandle locale(name);
    if (!locale.Valid())
        return;
    // The values fill TLocaleFormats by position, so they must stay in the order of its members.
    ApplyLocaleFormats(cs,
        { locale.Item(D_FMT), locale.Item(T_FMT), locale.Item(T_FMT_AMPM), locale.Item(AM_STR), locale.Item(PM_STR) });
}

// The load runs before SetCountry assigns, so settings installed by the very first call are not
// overwritten by a later load.
TCountrySettings& CurrentSettings()
{
    static TCountrySettings settings = LoadCountrySettings();
    return settings;
}

} // namespace

void ApplyLocaleFormats(TCountrySettings& settings, const TLocaleFormats& formats)
{
    ApplyDateFormat(settings, ExpandComposites(formats.DateFormat, formats.AmPmFormat));
    ApplyTimeFormat(settings, ExpandComposites(formats.TimeFormat, formats.AmPmFormat));
    if (!formats.AmText.empty())
        settings.AmText = LimitMark(formats.AmText);
    if (!formats.PmText.empty())
        settings.PmText = LimitMark(formats.PmText);
}

TCountrySettings LoadCountrySettings()
{
    TCountrySettings settings;
    ApplyTimeLocale(settings);
    ApplyUserProfile(settings);
    return settings;
}

const TCountrySettings& Country()
{
    return CurrentSettings();
}

void SetCountry(const TCountrySettings& settings)
{
    CurrentSettings() = settings;
}
