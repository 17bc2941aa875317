// The country settings for date and time text, read once at start.
#pragma once

#include <string>

struct TCountrySettings {
    char DateSeparator = '/'; // sDate
    char TimeSeparator = ':'; // sTime
    int DateOrder = 0; // iDate: 0 M/D/Y, 1 D/M/Y, 2 Y/M/D
    bool LeadingZero = false; // iLzero
    bool Clock24 = false; // iTime
    std::string AmText = "am"; // s1159
    std::string PmText = "pm"; // s2359

    bool operator==(const TCountrySettings&) const = default;
};

// Each key from section PM_National of the INI file named by USER_INI, else from LC_TIME
// (unless C, POSIX or C.UTF-8), else the defaults above. Never raises: an unreadable file or
// an unknown locale leaves its keys to the next source.
TCountrySettings LoadCountrySettings();

// What a locale says about date and time text (nl_langinfo: D_FMT, T_FMT, T_FMT_AMPM, AM_STR, PM_STR).
struct TLocaleFormats {
    std::string DateFormat;
    std::string TimeFormat;
    std::string AmPmFormat; // what "%r" in TimeFormat stands for
    std::string AmText;
    std::string PmText;
};

// Overwrites the keys the formats settle: date order and separator from DateFormat; clock,
// leading zero and separator from TimeFormat; each mark when not empty. A separator that is no
// ASCII character, or a format without the fields, leaves its keys as they are.
void ApplyLocaleFormats(TCountrySettings& settings, const TLocaleFormats& formats);

// The settings in use: loaded on first use (thread-safe); tests may install their own.
// SetCountry must not run while another thread uses the settings.
const TCountrySettings& Country();
void SetCountry(const TCountrySettings& settings);
