// Country settings from the user profile, the LC_TIME locale and the defaults.
#include "CountrySettings.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// glibc's newlocale does not free its copy of LOCPATH, which the locale tests set.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker finds this function by its name and reads one pattern from each line.
    return "leak:__argz_create_sep\nleak:__argz_add_sep\n";
}

// Shows the settings in failure messages.
static void PrintTo(const TCountrySettings& cs, std::ostream* out)
{
    *out << "{'" << cs.DateSeparator << "' '" << cs.TimeSeparator << "' order " << cs.DateOrder << " zero "
         << cs.LeadingZero << " 24h " << cs.Clock24 << " \"" << cs.AmText << "\" \"" << cs.PmText << "\"}";
}

namespace {

namespace fs = std::filesystem;

// Every variable that a test sets must be listed here, otherwise its value stays on for the tests
// that follow.
const std::vector<std::string> kEnvironment = { "USER_INI", "LC_ALL", "LC_TIME", "LANG", "LOCPATH" };

void SetEnv(const std::string& name, const std::optional<std::string>& value)
{
    // No value removes the variable, while an empty string sets it to empty; the tests need both
    // cases.
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

// Each test starts with the C locale, no profile and a fresh directory; all is put back after.
class CountrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& name : kEnvironment) {
            const char* value = getenv(name.c_str());
            // The value is copied before the variable is removed, as the pointer from getenv need
            // not stay valid after that.
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            SetEnv(name, std::nullopt);
        }
        SetEnv("LC_ALL", "C");
    }

    void TearDown() override
    {
        // A variable that was not set before the test is removed again, not left empty.
        for (const auto& [name, value] : saved_)
            SetEnv(name, value);
    }

    // Writes the lines as a profile (CR LF line ends) and names it in USER_INI.
    void UseProfile(const std::vector<std::string>& lines)
    {
        const fs::path path = dir_ / "os2.ini";
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
        // Closed before the profile is named, so that all lines are in the file when the settings
        // are loaded.
        out.close();
        SetEnv("USER_INI", path.string());
    }

    // Makes the locale available, compiling it into the test directory when it is not installed.
    bool ProvideLocale(const std::string& source)
    {
        const std::string name = source + ".UTF-8";
        // An installed locale is used as it is, and LOCPATH stays unset.
        if (LocaleExists(name))
            return true;
        const fs::path locales = dir_ / "locales";
        fs::create_directories(locales);
        const std::string command =
            "localedef -i " + source + " -f UTF-8 '" + (locales / name).string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return false;
        // Set only after the locale has been built. The C library then looks for locales in this
        // directory, and TearDown puts the old value back.
        SetEnv("LOCPATH", locales.string());
        return LocaleExists(name);
    }

    static bool LocaleExists(const std::string& name)
    {
        // Asks for the time category alone and leaves the program's own locale as it is. A null
        // result means that the locale cannot be loaded.
        const locale_t locale = newlocale(LC_TIME_MASK, name.c_str(), locale_t {});
        if (locale == locale_t {})
            return false;
        freelocale(locale);
        return true;
    }

    std::map<std::string, std::optional<std::string>> saved_;
    TTempDir dir_ { "vkd-country-" };
};

std::string NoLocale(const std::string& source)
{
    return "locale " + source + " is not installed and localedef cannot build it";
}

// Takes its values from the member defaults of the struct itself, so the tests follow a change
// made there.
const TCountrySettings kDefaults {};

// ---- the user profile

TEST_F(CountrySettingsTest, DefaultsWithoutProfileInTheCLocale)
{
    EXPECT_EQ(LoadCountrySettings(), kDefaults);
}

TEST_F(CountrySettingsTest, UnusableProfileGivesDefaults)
{
    // Three kinds of unusable name follow: a file that does not exist, a directory and an empty
    // name.
    SetEnv("USER_INI", (dir_ / "missing.ini").string());
    EXPECT_EQ(LoadCountrySettings(), kDefaults);
    SetEnv("USER_INI", dir_.Path().string());
    EXPECT_EQ(LoadCountrySettings(), kDefaults);
    SetEnv("USER_INI", "");
    EXPECT_EQ(LoadCountrySettings(), kDefaults);
    // Loading only reads: it must not create the profile it failed to find.
    EXPECT_FALSE(fs::exists(dir_ / "missing.ini"));
}

TEST_F(CountrySettingsTest, FullProfileSetsEveryKey)
{
    UseProfile(
        { "[PM_National]", "sDate=.", "sTime=.", "iDate=1", "iLzero=1", "iTime=1", "s1159=vorm.", "s2359=nachm." });
    // The values stand in this order: date separator, time separator, date order, leading zero,
    // 24-hour clock, morning and afternoon text.
    EXPECT_EQ(LoadCountrySettings(), (TCountrySettings { '.', '.', 1, true, true, "vorm.", "nachm." }));
}

TEST_F(CountrySettingsTest, OnlyTheNationalSectionCounts)
{
    // sDate and iTime stand under another section and are passed over, so the date order is all
    // that differs from the defaults.
    UseProfile({ "[PM_Colors]", "sDate=.", "iTime=1", "[PM_National]", "iDate=2" });
    EXPECT_EQ(LoadCountrySettings(), (TCountrySettings { .DateOrder = 2 }));
}

// The rows show how odd values are taken. A separator is the first character of its text, and an
// empty one keeps the default. A date order other than 1 or 2 becomes 0, and any number but 0
// switches a flag on. The marks are cut to seven characters, not bytes: of eight three-byte
// characters seven remain, 21 bytes.
struct TKeyCase {
    const char* Line;
    TCountrySettings Expected;
};

// Each key alone: the others keep their defaults.
const std::vector<TKeyCase> kKeyCases = {
    { "sDate=-", { .DateSeparator = '-' } },
    { "sDate=::x", { .DateSeparator = ':' } },
    { "sDate=", {} },
    { "SDATE=.", { .DateSeparator = '.' } },
    { "sTime=.", { .TimeSeparator = '.' } },
    { "sTime=", {} },
    { "iDate=1", { .DateOrder = 1 } },
    { "iDate=2", { .DateOrder = 2 } },
    { "iDate=3", { .DateOrder = 0 } },
    { "iDate=-1", { .DateOrder = 0 } },
    { "iDate=x", { .DateOrder = 0 } },
    { "iLzero=1", { .LeadingZero = true } },
    { "iLzero=2", { .LeadingZero = true } },
    { "iLzero=0", { .LeadingZero = false } },
    { "iTime=1", { .Clock24 = true } },
    { "iTime=5", { .Clock24 = true } },
    { "iTime=0", { .Clock24 = false } },
    { "s1159=AM", { .AmText = "AM" } },
    { "s1159=abcdefghij", { .AmText = "abcdefg" } },
    { "s1159=", { .AmText = "" } },
    { "s2359=PM", { .PmText = "PM" } },
    { "s2359=1234567", { .PmText = "1234567" } },
    { "s2359=\xE5\x8D\x88\xE5\xBE\x8C\xE5\x8D\x88\xE5\xBE\x8C\xE5\x8D\x88\xE5\xBE\x8C\xE5\x8D\x88\xE5\xBE\x8C",
        { .PmText = "\xE5\x8D\x88\xE5\xBE\x8C\xE5\x8D\x88\xE5\xBE\x8C\xE5\x8D\x88\xE5\xBE\x8C\xE5\x8D\x88" } },
};

TEST_F(CountrySettingsTest, EachProfileKeyAlone)
{
    for (const TKeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.Line);
        // Writes the file anew for each case, so no key is carried over from the one before.
        UseProfile({ "[PM_National]", c.Line });
        EXPECT_EQ(LoadCountrySettings(), c.Expected);
    }
}

// ---- the locale

TEST_F(CountrySettingsTest, PlainCLocalesGiveDefaults)
{
    // C.UTF-8 says 24-hour clock: taking it would change the settings.
    for (const char* name : { "C", "POSIX", "C.UTF-8", "C.utf8", "xx_YY.UTF-8" }) {
        SCOPED_TRACE(name);
        SetEnv("LC_ALL", name);
        EXPECT_EQ(LoadCountrySettings(), kDefaults);
    }
}

// The marks are the defaults, as this locale has none of its own.
const TCountrySettings kGermanLocale { '.', ':', 1, true, true, "am", "pm" };

TEST_F(CountrySettingsTest, LocaleFillsWhatTheProfileLacks)
{
    if (!ProvideLocale("de_DE"))
        GTEST_SKIP() << NoLocale("de_DE");
    SetEnv("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(LoadCountrySettings(), kGermanLocale);

    // The profile wins for the keys it has, even where the value is 0: iTime=0 turns off the
    // locale's 24-hour clock. Time separator, date order and leading zero still come from the
    // locale.
    UseProfile({ "[PM_National]", "sDate=/", "iTime=0", "s1159=vorm." });
    EXPECT_EQ(LoadCountrySettings(), (TCountrySettings { '/', ':', 1, true, false, "vorm.", "pm" }));
}

TEST_F(CountrySettingsTest, LocaleVariablesInTheirOrder)
{
    if (!ProvideLocale("de_DE"))
        GTEST_SKIP() << NoLocale("de_DE");
    struct TCase {
        std::optional<std::string> All, Time, Lang;
        TCountrySettings Expected;
    };
    const std::string de = "de_DE.UTF-8";
    // LC_ALL goes before LC_TIME and LC_TIME before LANG. The third row shows that an empty
    // variable counts as unset, the fourth and fifth that a C locale higher up hides a German one
    // below it.
    const std::vector<TCase> cases = {
        { std::nullopt, de, std::nullopt, kGermanLocale },
        { std::nullopt, std::nullopt, de, kGermanLocale },
        { "", "", de, kGermanLocale },
        { "C", de, std::nullopt, kDefaults },
        { std::nullopt, "C", de, kDefaults },
        { de, "C", "C", kGermanLocale },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.All.value_or("-") + " " + c.Time.value_or("-") + " " + c.Lang.value_or("-"));
        SetEnv("LC_ALL", c.All);
        SetEnv("LC_TIME", c.Time);
        SetEnv("LANG", c.Lang);
        EXPECT_EQ(LoadCountrySettings(), c.Expected);
    }
}

TEST_F(CountrySettingsTest, TwelveHourLocale)
{
    if (!ProvideLocale("en_US"))
        GTEST_SKIP() << NoLocale("en_US");
    SetEnv("LC_ALL", "en_US.UTF-8");
    // Date order 0 is month, day, year; 1 starts with the day and 2 with the year.
    EXPECT_EQ(LoadCountrySettings(), (TCountrySettings { '/', ':', 0, true, false, "AM", "PM" }));
}

struct TFormatCase {
    const char* Name;
    TLocaleFormats Formats;
    TCountrySettings Expected;
};

const std::vector<TFormatCase> kFormatCases = {
    { "german", { "%d.%m.%Y", "%T", "", "", "" }, { '.', ':', 1, true, true, "am", "pm" } },
    { "us", { "%m/%d/%Y", "%r", "%I:%M:%S %p", "AM", "PM" }, { '/', ':', 0, true, false, "AM", "PM" } },
    { "british", { "%d/%m/%y", "%T", "%l:%M:%S %P %Z", "am", "pm" }, { '/', ':', 1, true, true, "am", "pm" } },
    { "finnish", { "%d.%m.%Y", "%H.%M.%S", "", "", "" }, { '.', '.', 1, true, true, "am", "pm" } },
    { "japanese",
        { "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", "",
            "\xE5\x8D\x88\xE5\x89\x8D", "\xE5\x8D\x88\xE5\xBE\x8C" },
        { '/', ':', 2, true, true, "\xE5\x8D\x88\xE5\x89\x8D", "\xE5\x8D\x88\xE5\xBE\x8C" } },
    { "composites", { "%D", "%R", "", "", "" }, { '/', ':', 0, true, true, "am", "pm" } },
    { "iso unpadded hour", { "%F", "%k:%M", "", "", "" }, { '-', ':', 2, false, true, "am", "pm" } },
    { "flags", { "%e/%-m/%Y", "%-I.%M %p", "", "", "" }, { '/', '.', 1, false, false, "am", "pm" } },
    { "zero-padded blank hour", { "%d-%m-%Y", "%0l:%M", "", "", "" }, { '-', ':', 1, true, false, "am", "pm" } },
    { "r without its format", { "%m/%d/%y", "%r", "", "", "" }, { '/', ':', 0, true, false, "am", "pm" } },
    { "day year month", { "%d.%Y.%m", "%H:%M", "", "", "" }, { '.', ':', 0, true, true, "am", "pm" } },
    { "empty", { "", "", "", "", "" }, {} },
    { "long marks", { "", "", "", "vormittags", "nachmittags" }, { .AmText = "vormitt", .PmText = "nachmit" } },
};

TEST(LocaleFormats, SettleTheirKeys)
{
    for (const TFormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.Name);
        // Starts from the defaults in each pass, so whatever the formats do not settle shows up
        // unchanged.
        TCountrySettings settings;
        ApplyLocaleFormats(settings, c.Formats);
        EXPECT_EQ(settings, c.Expected);
    }
}

// ---- the settings in use

TEST_F(CountrySettingsTest, CountryIsLoadedOnceAndCanBeReplaced)
{
    const TCountrySettings first = Country();
    UseProfile({ "[PM_National]", "sDate=-", "iDate=2" });
    // The new profile would give another separator and date order; the same result as before shows
    // that the file is not read again.
    EXPECT_EQ(Country(), first);

    const TCountrySettings mine { '.', '.', 1, true, true, "x", "y" };
    SetCountry(mine);
    EXPECT_EQ(Country(), mine);
    // The settings in use belong to the whole process, so the first ones are put back for the
    // tests that run later.
    SetCountry(first);
    EXPECT_EQ(Country(), first);
}

} // namespace
