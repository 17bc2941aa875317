#include "uevent.h"

#include "CfgFormat.h"
#include "Clock.h"
#include "Errors.h"
#include "uconfig.h"

#include <array>
#include <exception>
#include <utility>

namespace {

// Type group items 0 to 7 and their letters.
constexpr std::array<const char*, 8> kTypeLetters = { "f", "w", "p", "t", "D", "d", "s", "k" };

// Catches every standard exception, while the readers below let all but EConvertError pass to
// their caller.
template <class Convert> std::string TextOrError(Convert convert)
{
    try {
        return convert();
    } catch (const std::exception&) {
        return "error";
    }
}

// The weekday boxes in the record's day order: Sunday (day 1) to Saturday (day 7).
template <class Controls> auto DayBoxes(Controls& c)
{
    return std::array { &c.ChBESu, &c.ChBEMo, &c.ChBETu, &c.ChBEWe, &c.ChBETh, &c.ChBEFr, &c.ChBESa };
}

// Whether the time or date field holds another text than the record's value shows; then the text
// the file held no longer counts.
bool MomentTyped(const std::string& text, TSetupDateTime value, std::optional<std::string>& read, bool isDate)
{
    if (text == EventMomentText(value, read, isDate))
        return false;
    read.reset();
    return true;
}

void IntervalIntoControls(const TEvent& e, TEventControls& c)
{
    const std::array<std::pair<std::string*, std::int32_t>, 4> counters = { { { &c.EdXMinute, e.RunEveryXMin },
        { &c.EdXHour, e.RunEveryXHour }, { &c.EdXDay, e.RunEveryXDay }, { &c.EdXMonth, e.RunEveryXMon } } };
    c.RGERunEveryX = 0;
    for (int unit = 0; unit < 4; ++unit) {
        *counters[unit].first = "0";
        if (counters[unit].second > 0)
            c.RGERunEveryX = unit + 1;
    }
    if (c.RGERunEveryX > 0)
        *counters[c.RGERunEveryX - 1].first = std::to_string(counters[c.RGERunEveryX - 1].second);
}

void IntervalIntoEvent(const TEventControls& c, TEvent& e)
{
    const std::array<std::pair<const std::string*, std::int32_t*>, 4> counters = { { { &c.EdXMinute, &e.RunEveryXMin },
        { &c.EdXHour, &e.RunEveryXHour }, { &c.EdXDay, &e.RunEveryXDay }, { &c.EdXMonth, &e.RunEveryXMon } } };
    if (c.RGERunEveryX < 0)
        return;
    for (int i = 0; i < 4; ++i) {
        auto [text, counter] = counters[i];
        if (i + 1 == c.RGERunEveryX)
            *counter = ReadEventInteger(*text).value_or(*counter);
        else
            *counter = 0;
    }
}

void DoNotRunIntoEvent(const TEventControls& c, TEvent& e)
{
    const bool fromTyped = MomentTyped(c.EdEDoNotRunFrom, e.DoNotRunFrom, e.DoNotRunFromRead, false);
    const bool untilTyped = MomentTyped(c.EdEDoNotRunUntil, e.DoNotRunUntil, e.DoNotRunUntilRead, false);
    if (c.ChBEDoNotRun) {
        // A "from" text that is no time leaves both values; a bad "until" only its own.
        if (const auto from = ReadEventTime(c.EdEDoNotRunFrom)) {
            if (fromTyped)
                e.DoNotRunFrom = *from;
            if (const auto until = ReadEventTime(c.EdEDoNotRunUntil); until && untilTyped)
                e.DoNotRunUntil = *until;
        }
    } else if (e.DoNotRunFrom > 0 && e.DoNotRunUntil > 0) {
        // Unticked by the user; a window that was never ticked stays as the file held it.
        e.DoNotRunFrom = 0.0L;
        e.DoNotRunUntil = 0.0L;
        e.DoNotRunFromRead.reset();
        e.DoNotRunUntilRead.reset();
    }
}

} // namespace

// The position in the table is the item number, and case matters: "D" gives 4, "d" gives 5.
int TypeItemOfLetter(const std::string& letter)
{
    for (std::size_t i = 0; i < kTypeLetters.size(); ++i)
        if (letter == kTypeLetters[i])
            return static_cast<int>(i);
    return -1;
}

std::string TypeLetterOfItem(int item)
{
    // The -1 that TypeItemOfLetter returns for an unknown letter comes back as an empty text.
    if (item < 0 || item >= static_cast<int>(kTypeLetters.size()))
        return {};
    return kTypeLetters[static_cast<std::size_t>(item)];
}

std::string EventDateText(TSetupDateTime value)
{
    return TextOrError([&] { return SetupDateText(value); });
}

std::string EventTimeText(TSetupDateTime value)
{
    return TextOrError([&] { return SetupTimeText(value); });
}

std::optional<TSetupDateTime> ReadEventDate(const std::string& text)
{
    const std::optional<TDateTime> date = CfgFormat::DateOfText(text);
    if (!date)
        return std::nullopt;
    return DaemonToSetup(*date);
}

std::optional<TSetupDateTime> ReadEventTime(const std::string& text)
{
    const std::optional<TDateTime> time = CfgFormat::TimeOfText(text);
    if (!time)
        return std::nullopt;
    return static_cast<TSetupDateTime>(*time);
}

std::string EventMomentText(TSetupDateTime value, const std::optional<std::string>& read, bool isDate)
{
    const bool unreadable = read && !(isDate ? ReadEventDate(*read) : ReadEventTime(*read));
    if (unreadable)
        return *read;
    return isDate ? EventDateText(value) : EventTimeText(value);
}

std::optional<std::int32_t> ReadEventInteger(const std::string& text)
{
    try {
        return TextToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

std::string InvalidTimeMessage(const std::string& text, const std::string& example)
{
    return "'" + text + "' is not a valid time. Example: " + example;
}

std::optional<std::string> TimeFieldReplacement(const std::string& text)
{
    const std::optional<std::int32_t> days = ReadEventInteger(text);
    if (!days)
        return std::nullopt;
    // The number counts days, not hours: "12" gives the time text of day value 12, not twelve
    // o'clock.
    return EventTimeText(static_cast<TSetupDateTime>(*days));
}

std::string CurrentTimeText()
{
    return EventTimeText(DaemonToSetup(Now()));
}

std::string TodayDateText()
{
    return EventDateText(DaemonToSetup(Date()));
}

void EventIntoControls(const TEvent& e, TEventControls& c)
{
    c.EdEProgram = e.Program.str();
    c.EdEParams = e.Parameters.str();
    c.RGEType = TypeItemOfLetter(e.Type.str());
    c.EdEDate = EventMomentText(e.EDate, e.EDateRead, true);
    c.EdETime = EventMomentText(e.ETime, e.ETimeRead, false);
    c.ChBERunMinimized = e.Min;
    const auto days = DayBoxes(c);
    for (int d = 1; d <= 7; ++d)
        *days[d - 1] = e.RunOnDays[d] || e.RunDaily;
    IntervalIntoControls(e, c);
    c.ChBERunOnSemOnly = e.RunSemOnly;
    c.ChBERunDaily = e.RunDaily;
    c.ChBERunMonUltimo = e.RunAtMonUltimo;
    c.ChBERunAtStartup = e.RunAtStartup;
    c.ChBERunAtEnd = e.RunAtEnd;
    if (e.DoNotRunFrom > 0 || e.DoNotRunFromRead)
        c.EdEDoNotRunFrom = EventMomentText(e.DoNotRunFrom, e.DoNotRunFromRead, false);
    if (e.DoNotRunUntil > 0 || e.DoNotRunUntilRead)
        c.EdEDoNotRunUntil = EventMomentText(e.DoNotRunUntil, e.DoNotRunUntilRead, false);
    c.ChBEDoNotRun = e.DoNotRunFrom > 0 && e.DoNotRunUntil > 0;
    c.ChBEWriteLog = e.Log;
    c.ChBEUnmissable = e.Unmissable;
    c.ChBESemPath = !e.SemPath.empty();
    c.EdESemPath = e.SemPath.str();
    c.ChBEDelSemAfterStart = e.DelSemAfterStart;
    c.ChBEDenySemPath = !e.DenyPath.empty();
    c.EdEDenySemPath = e.DenyPath.str();
    c.ChBESemDelay = e.SemDelay > 0;
    c.EdESemDelay = std::to_string(e.SemDelay);
    c.ChBERelated = e.Related;
}

void ControlsIntoEvent(const TEventControls& c, TEvent& e)
{
    e.Program = c.EdEProgram;
    e.Parameters = c.EdEParams;
    if (c.RGEType >= 0)
        e.Type = TypeLetterOfItem(c.RGEType);
    const bool wasSemOnly = e.RunSemOnly;
    if (MomentTyped(c.EdEDate, e.EDate, e.EDateRead, true))
        e.EDate = ReadEventDate(c.EdEDate).value_or(0.0L);
    if (MomentTyped(c.EdETime, e.ETime, e.ETimeRead, false))
        e.ETime = ReadEventTime(c.EdETime).value_or(0.0L);
    e.Min = c.ChBERunMinimized;
    const auto days = DayBoxes(c);
    for (int d = 1; d <= 7; ++d)
        e.RunOnDays[d] = *days[d - 1];
    IntervalIntoEvent(c, e);
    e.RunDaily = c.ChBERunDaily;
    e.RunSemOnly = c.ChBERunOnSemOnly;
    e.RunAtStartup = c.ChBERunAtStartup;
    e.RunAtEnd = c.ChBERunAtEnd;
    e.RunAtMonUltimo = c.ChBERunMonUltimo;
    DoNotRunIntoEvent(c, e);
    e.Log = c.ChBEWriteLog;
    e.Unmissable = c.ChBEUnmissable;
    if (e.RunSemOnly && !wasSemOnly) {
        e.ETime = 0.0L;
        e.EDate = 0.0L;
        e.ETimeRead.reset();
        e.EDateRead.reset();
    }
    e.DelSemAfterStart = c.ChBEDelSemAfterStart;
    e.SemPath = c.ChBESemPath ? c.EdESemPath : std::string();
    e.DenyPath = c.ChBEDenySemPath ? c.EdEDenySemPath : std::string();
    if (c.ChBESemDelay)
        e.SemDelay = ReadEventInteger(c.EdESemDelay).value_or(e.SemDelay);
    else if (e.SemDelay > 0)
        e.SemDelay = 0;
    e.Related = c.ChBERelated;
}
