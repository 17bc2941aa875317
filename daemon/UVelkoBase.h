// The daemon's event record and the event table.
#pragma once

#include "DateUtils.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr int MaxEvents = 99;
constexpr std::size_t MaxNameLength = 30;
constexpr std::size_t MaxTextLength = 255;

class TEvent {
public:
    TEvent();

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
    std::atomic<std::int32_t> LastSessID{0}; // written back by start threads
    std::array<bool, 8> RunOnDays{};         // index 1 = Sunday .. 7 = Saturday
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
    std::atomic<bool> SemSeen{false}; // written back by start threads
    bool DelSemAfterStart = false;
    bool RunAtMonUltimo = false;
    bool Related = false;
    bool Paused = false;
    bool HasError = false;
    std::string ErrorText;
    bool notime = false;

    void ProofConfig();
    void UpdateNextStart();
    void CalcNextDateTime(TDateTime followTime);
    bool ProofDateTime();
    bool Schedule();
    void CheckSemGone();
    void Start();
    std::string NextStartText() const;
};

// Positions 1 to EventCount are in use; position 0 is never used.
extern std::array<std::unique_ptr<TEvent>, MaxEvents + 1> EventTable;
extern std::int32_t EventCount;
// Held by the main thread while it reorders or replaces the table, and by start threads
// while they look an event up and write back into it.
extern std::recursive_mutex EventTableMutex;

int DaysInMonth(int month, int year);
