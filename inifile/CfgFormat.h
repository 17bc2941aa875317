// The configuration file as both programs read and write it: section and key names, limits, the
// repeat rule and the readers of the values whose reading the two programs must share.
#pragma once

#include "DateUtils.h"
#include "IniFiles.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace CfgFormat {

// Events 1 to MaxEvents; a name counts up to MaxNameLength bytes, a text value up to
// MaxTextLength, and a line (key, "=" and value) up to MaxLineLength.
constexpr int MaxEvents = 99;
constexpr std::size_t MaxNameLength = 30;
constexpr std::size_t MaxTextLength = 255;
constexpr std::size_t MaxLineLength = 255;

// Sections.
inline constexpr const char* Program = "program";
inline constexpr const char* Positions = "positions";
inline constexpr const char* Screen = "screen";
inline constexpr const char* Internet = "internet";
inline constexpr const char* Shutdown = "shutdown";
inline constexpr const char* Events = "Events";
// "Event " and the number in decimal.
std::string EventSection(int n);

// Keys of [program]; the editor writes "editor", which is the same key as "Editor".
inline constexpr const char* SignTime = "signtime";
inline constexpr const char* Editor = "Editor";
inline constexpr const char* EditorAsWritten = "editor";
inline constexpr const char* CheckConfig = "CheckConfig";
inline constexpr const char* CfgReadSem = "CfgReadSem";
inline constexpr const char* EndSem = "EndSem";
inline constexpr const char* LogPath = "LogPath";
inline constexpr const char* MissPath = "MissPath";
inline constexpr const char* PIDPath = "PIDPath";
// Keys of [positions] (the editor's window).
inline constexpr const char* MainLeft = "mainleft";
inline constexpr const char* MainTop = "maintop";
// Keys of [screen].
inline constexpr const char* TextColor = "TextColor";
inline constexpr const char* InfoColor = "InfoColor";
inline constexpr const char* WarnColor = "WarnColor";
inline constexpr const char* BackColor = "BackColor";
inline constexpr const char* SmallScreen = "SmallScreen";
inline constexpr const char* LargeScreen = "LargeScreen";
// Keys of [internet].
inline constexpr const char* EmailOnEnd = "EmailOnEnd";
inline constexpr const char* EmailOnTrap = "EmailOnTrap";
inline constexpr const char* EmailOnStart = "EmailOnStart";
inline constexpr const char* EmailLog = "EmailLog";
inline constexpr const char* EmailTo = "EmailTo";
inline constexpr const char* EmailFrom = "EmailFrom";
inline constexpr const char* EmailPrg = "EmailPrg";
inline constexpr const char* EmailPrgParam = "EmailPrgParam";
// Keys of [shutdown].
inline constexpr const char* ShutdownKillListFile = "ShutdownKillListFile";
inline constexpr const char* ShutdownFlag = "Shutdown";
inline constexpr const char* KillProgram = "KillProgram";
inline constexpr const char* KillParameter = "KillParameter";
inline constexpr const char* ShutdownProgram = "ShutdownProgram";
// Key of [Events].
inline constexpr const char* NoOfEvents = "NoOfEvents";
// Keys of an event section; the editor writes "RunatEnd", the same key as "RunAtEnd".
inline constexpr const char* Name = "Name";
inline constexpr const char* EventProgram = "Program";
inline constexpr const char* Parameters = "Parameters";
inline constexpr const char* Type = "Type";
inline constexpr const char* RunEveryXMin = "RunEveryXMin";
inline constexpr const char* RunEveryXHour = "RunEveryXHour";
inline constexpr const char* RunEveryXDay = "RunEveryXDay";
inline constexpr const char* RunEveryXMon = "RunEveryXMon";
inline constexpr const char* SemPath = "SemPath";
inline constexpr const char* DelSemAfterStart = "DelSemAfterStart";
inline constexpr const char* DenyPath = "DenyPath";
inline constexpr const char* DoNotRunFrom = "DoNotRunFrom";
inline constexpr const char* DoNotRunUntil = "DoNotRunUntil";
inline constexpr const char* SemDelay = "SemDelay";
inline constexpr const char* Time = "Time";
inline constexpr const char* RunSemOnly = "RunSemOnly";
inline constexpr const char* Date = "Date";
inline constexpr const char* Log = "Log";
inline constexpr const char* Min = "Min";
inline constexpr const char* Unmissable = "Unmissable";
inline constexpr const char* RunAtStartup = "RunAtStartup";
inline constexpr const char* RunAtEnd = "RunAtEnd";
inline constexpr const char* RunAtEndAsWritten = "RunatEnd";
inline constexpr const char* RunAtMonUltimo = "RunAtMonUltimo";
inline constexpr const char* Related = "Related";
inline constexpr const char* RunDaily = "RunDaily";
// "Su" .. "Sa" for weekday 1 (Sunday) to 7; empty for another number.
std::string ShortDayName(int day);

// What an event's name is when the key is missing.
inline constexpr const char* DefaultName = "default";

// The name as it counts: its first MaxNameLength bytes.
std::string CutName(const std::string& name);

// The key's text; none when the section or the key is missing.
std::optional<std::string> ReadKeyText(const TAsciiIniFile& ini, const std::string& section, const std::string& key);
// NoOfEvents: an integer by the strict rules, clamped to 0..MaxEvents; 0 when it is none.
int ReadEventCount(const TAsciiIniFile& ini);
// An integer by the strict rules (IniStrToInt of the daemon), whatever the store's variant.
std::int32_t ReadStrictInteger(
    const TAsciiIniFile& ini, const std::string& section, const std::string& key, std::int32_t def);

// The four time and date keys of an event: a missing key is midnight (day 0); a text is read
// with the tolerant readers; none when it cannot be read (the event is then in error).
std::optional<TDateTime> ReadTimeKey(const TAsciiIniFile& ini, const std::string& section, const std::string& key);
std::optional<TDateTime> ReadDateKey(const TAsciiIniFile& ini, const std::string& section, const std::string& key);
// The same readers for a text (a field's or a key's).
std::optional<TDateTime> TimeOfText(const std::string& text);
std::optional<TDateTime> DateOfText(const std::string& text);

// The switches of an event section, with the defaults both programs read them with: the
// weekdays, Log, Min, Unmissable, RunAtStartup, RunAtEnd, RunAtMonUltimo and Related.
template <class TRecord> void ReadEventSwitches(const TAsciiIniFile& ini, const std::string& section, TRecord& e)
{
    for (int d = 1; d <= 7; ++d)
        e.RunOnDays[d] = ini.ReadBool(section, ShortDayName(d), true);
    e.Log = ini.ReadBool(section, Log, true);
    e.Min = ini.ReadBool(section, Min, false);
    e.Unmissable = ini.ReadBool(section, Unmissable, false);
    e.RunAtStartup = ini.ReadBool(section, RunAtStartup, false);
    e.RunAtEnd = ini.ReadBool(section, RunAtEnd, false);
    e.RunAtMonUltimo = ini.ReadBool(section, RunAtMonUltimo, false);
    e.Related = ini.ReadBool(section, Related, false);
}

// The repeat rule after reading: minutes and days both above 0 clear days and months; then
// minutes 0 with days and months above 0 clears months. Hours never change.
template <class TRecord> void NormaliseIntervals(TRecord& e)
{
    if (e.RunEveryXMin > 0 && e.RunEveryXDay > 0) {
        e.RunEveryXDay = 0;
        e.RunEveryXMon = 0;
    }
    if (e.RunEveryXMin == 0 && e.RunEveryXDay > 0 && e.RunEveryXMon > 0)
        e.RunEveryXMon = 0;
}

} // namespace CfgFormat
