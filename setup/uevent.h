// Rules of the event pages that need no widget: the type letters of the type group, the texts
// the pages show for a record's values, and the readings of the pages' texts.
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
