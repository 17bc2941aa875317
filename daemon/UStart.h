// Starting events: the start threads, sessions, kills and desktop objects.
#pragma once

#include "UEventTable.h"
#include "UThreads.h"
#include "Ulog.h"

#include <cstdint>
#include <string>

class TDaemon;

// What starts reach: the log, the table a start writes its session id back into, and the start
// threads.
struct TStarts {
    TLog& Log;
    TEventTable& Table;
    TThreadRegistry& Threads;
};
// The daemon's parts that starts reach.
TStarts StartsOf(TDaemon& daemon);

// Carries the event out: a kill event (type k or K) at once in the calling thread, every other
// event in a start thread with a copy of its start data; never waits.
void RunEvent(const TStarts& starts, const TEvent& event);

// A start thread's own copy of its event's start data, taken at the moment of the start.
struct TStartData {
    std::string Name;
    std::string Program;
    std::string Parameters;
    std::string SemPath;
    char Type = 'f';
    bool Log = true;
    bool SemSeen = false;
    bool Min = false;
    bool Related = false;
    bool DelSemAfterStart = false;
    std::int32_t SemDelay = 0;
};

// The start thread's body: start semaphore, semaphore delay, start lines, then the start by
// type letter; a session id is written back into the live event of that name. Raises nothing.
void StartEvent(const TStarts& starts, TStartData data);

// Starts the program as a session in its own directory. The type letter, title and minimised
// flag have no window to act on. True when it started; Message says what happened, SessionId
// is the process id of a related start, else 0.
bool StartSession(char type, const std::string& title, const std::string& program, const std::string& parameters,
    bool min, bool related, std::int32_t& sessionId, std::string& message);

// Stops the session of the event of that name (ASCII case ignored); logs the outcome.
void KillEvent(TLog& log, TEventTable& table, const std::string& name);

// Opens the desktop object in its default view; true when the open request was accepted.
bool OpenWPSObject(const std::string& id);
