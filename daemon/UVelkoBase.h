// The daemon's event record.
#pragma once

#include "CfgFormat.h"
#include "DateUtils.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class TLog;

// The daemon's own record; the editor has one of its own.
namespace velkodar {

using CfgFormat::MaxEvents;
using CfgFormat::MaxNameLength;
using CfgFormat::MaxTextLength;
using CfgFormat::ShortDayName;

// No real moment noted (see TEvent::EDateTimeReal).
constexpr std::int64_t kNoRealMs = INT64_MIN;

class TEvent {
public:
    // An event with the defaults below; every weekday allowed, the list empty.
    TEvent();
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    TDateTime LastStart = 0.0;
    std::string Name = "<no name>";
    std::string Program;
    std::string Parameters;
    std::string Type = "f";
    TDateTime EDate = -1.0;
    TDateTime ETime = -1.0;
    std::vector<std::string> EDateTimeList;
    std::string DateTimeListFile;
    TDateTime EDateTime = -1.0;
    bool Min = false;
    std::atomic<std::int32_t> LastSessID { 0 }; // written back by start threads
    std::array<bool, 8> RunOnDays {}; // index 1 = Sunday .. 7 = Saturday
    std::int32_t RunEveryXMin = 0;
    std::int32_t RunEveryXHour = 0;
    std::int32_t RunEveryXDay = 0;
    std::int32_t RunEveryXMon = 0;
    bool RunDaily = true;
    bool RunSemOnly = false;
    bool RunAtStartup = false;
    bool RunAtEnd = false;
    TDateTime DoNotRunFrom = 0.0;
    TDateTime DoNotRunUntil = 0.0;
    bool Log = true;
    bool Unmissable = false;
    std::string SemPath;
    std::string DenyPath;
    std::int32_t SemDelay = 0;
    std::atomic<bool> SemSeen { false }; // written back by start threads
    bool DelSemAfterStart = false;
    bool RunAtMonUltimo = false;
    bool Related = false;
    bool Paused = false;
    bool HasError = false;
    std::string ErrorText;
    bool notime = false;
    // Real (UTC) moments, RealNowMs() scale, noted with EDateTime and LastStart. They count
    // only while they still show as those local times; otherwise a local time stands for its
    // first occurrence (a time that a change of summer time skips: for the end of the gap).
    std::int64_t EDateTimeReal = kNoRealMs;
    std::int64_t LastStartReal = kNoRealMs;
    // The rules' own next start (local and real ms) while EDateTime holds the list moment ListMs
    // that came before it: once that moment is gone the rules go on from their own start.
    struct TRulesStart {
        std::int64_t ListMs = kNoRealMs;
        std::int64_t LocalMs = 0;
        std::int64_t RealMs = 0;
    };
    TRulesStart RulesStart;

    // After each configuration read: weekday check (no day allowed and not semaphore-only:
    // paused and in error), EDateTime := EDate + ETime, the date/time list loaded from its file
    // (looked up like the configuration file; missing or unreadable gives an empty list).
    void ProofConfig();
    // Next start from now: CalcNextDateTime, then ProofDateTime. After a start decided in the
    // current or the previous minute the next start is the first one from the minute after it.
    // A next start that no date can hold puts the event in error (started by semaphore or key only).
    void UpdateNextStart();
    // Moves EDateTime to the first moment at or after followTime that the repeats, the daily
    // and weekday rules, the list and the month end allow; nothing for semaphore-only events
    // and events in error. Raises EConvertError only for a monthly repeat beyond year 9999.
    // followTime is a local time, at its first occurrence.
    void CalcNextDateTime(TDateTime followTime);
    // The same from a real moment (RealNowMs() scale); notes EDateTimeReal.
    void CalcNextDateTimeReal(std::int64_t followRealMs);
    // The real moments that the next start and the last start decision stand for.
    std::int64_t NextStartRealMs() const;
    std::int64_t LastStartRealMs() const;
    // Applies the daily forbidden window: a next start inside it is computed again from the
    // window's end; still inside: the event is in error and starts by semaphore only (False).
    bool ProofDateTime();
    // The due test of one main-loop pass: True when the real clock is in the minute of the next
    // start's real moment (at most one decision per real minute; a deny semaphore file turns it
    // down with a line in the log).
    bool Schedule(TLog& log);
    // Clears SemSeen once no file matches SemPath any more.
    void CheckSemGone();
    // One line on the next start for the console, at most 255 characters.
    std::string NextStartText() const;
};

// Days of a month 1 to 12 of a year (Gregorian leap years); 0 for another month number.
int DaysInMonth(int month, int year);
// "Sunday" .. "Saturday" for weekday 0 (Sunday) to 6; empty for another number.
std::string DayName(int day);

} // namespace velkodar

// The daemon's units name the record unqualified; a unit that includes the editor's record too
// names both by their namespaces.
using namespace velkodar;
