// Rules of the event pages that need no widget: the type letters of the type group, the texts
// the pages show for a record's values, the readings of the pages' texts, and the copies between
// an event and the pages' controls.
#pragma once

#include "udef.h"

#include <cstdint>
#include <optional>
#include <string>

// Item of the type group for a type letter (compared with case); -1 for any other text.
int TypeItemOfLetter(const std::string& letter);
// Type letter of an item of the type group; empty for no item.
std::string TypeLetterOfItem(int item);

// Date text and time text of a day value; "error" when the text cannot be made.
std::string EventDateText(TSetupDateTime value);
std::string EventTimeText(TSetupDateTime value);

// The readings of a field, as the daemon reads the keys; none when the text is no date, time or
// whole number.
std::optional<TSetupDateTime> ReadEventDate(const std::string& text);
std::optional<TSetupDateTime> ReadEventTime(const std::string& text);
std::optional<std::int32_t> ReadEventInteger(const std::string& text);
// What a time or date field shows: the text the file held when the daemon cannot read it, else
// the value's text.
std::string EventMomentText(TSetupDateTime value, const std::optional<std::string>& read, bool isDate);

// The error box text of a field left with a text that is no valid time (the date field too).
std::string InvalidTimeMessage(const std::string& text, const std::string& example);
// The time field's rule for a text that is no time: a whole number gives the time text of that
// day value; none when the text is no whole number either.
std::optional<std::string> TimeFieldReplacement(const std::string& text);

// The current time's text and today's date text, the examples of the field messages.
std::string CurrentTimeText();
std::string TodayDateText();

// The states of the event pages' controls that an event fills (the name combo is the main
// window's, TMainControls). The initial values are the form's design values.
struct TEventControls {
    // "Events base"
    std::string EdEProgram;
    std::string EdEParams;
    int RGEType = 0; // the type group's item, -1 for none
    std::string EdETime;
    std::string EdEDate;
    bool ChBERunDaily = false;
    bool ChBEMo = true;
    bool ChBETu = true;
    bool ChBEWe = true;
    bool ChBETh = true;
    bool ChBEFr = true;
    bool ChBESa = true;
    bool ChBESu = true;
    // "Events advanced"
    bool ChBESemPath = false;
    std::string EdESemPath;
    bool ChBEDelSemAfterStart = false;
    bool ChBESemDelay = false;
    std::string EdESemDelay = "0";
    bool ChBERunOnSemOnly = false;
    bool ChBERunMinimized = false;
    bool ChBERunMonUltimo = false;
    bool ChBERunAtStartup = false;
    bool ChBERunAtEnd = false;
    int RGERunEveryX = 0; // 0 disabled, 1 to 4 minute, hour, day, month; -1 for none
    std::string EdXMinute = "0";
    std::string EdXHour = "0";
    std::string EdXDay = "0";
    std::string EdXMonth = "0";
    bool ChBEDenySemPath = false;
    std::string EdEDenySemPath;
    bool ChBEDoNotRun = false;
    std::string EdEDoNotRunFrom;
    std::string EdEDoNotRunUntil;
    bool ChBEWriteLog = true;
    bool ChBERelated = true;
    bool ChBEUnmissable = false;
};

// The event as the pages show it. Run every day ticks every weekday; of the counters above 0 the
// last one (minute, hour, day, month) is shown, the other fields 0. A do-not-run time of 0 that the
// file did not hold as a text leaves its field as it is.
void EventIntoControls(const TEvent& e, TEventControls& c);
// The pages stored into the event. A time or date text that still shows the event's value keeps
// the text the file held; a text that is no time, date or whole number leaves the value. The
// chosen interval's counter is read, the others become 0 (none chosen: all stay). A do-not-run
// "from" that is no time leaves both times, a bad "until" only its own; unticked, a window of two
// times is cleared. Ticking "run on semaphore only" clears the start time and date.
void ControlsIntoEvent(const TEventControls& c, TEvent& e);
