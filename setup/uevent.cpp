#include "uevent.h"

#include "CfgFormat.h"
#include "Clock.h"
#include "Errors.h"
#include "uconfig.h"

#include <array>
#include <exception>

namespace {

// Type group items 0 to 7 and their letters.
constexpr std::array<const char*, 8> kTypeLetters = { "f", "w", "p", "t", "D", "d", "s", "k" };

template <class Convert> std::string TextOrError(Convert convert)
{
    try {
        return convert();
    } catch (const std::exception&) {
        return "error";
    }
}

} // namespace

int TypeItemOfLetter(const std::string& letter)
{
    for (std::size_t i = 0; i < kTypeLetters.size(); ++i)
        if (letter == kTypeLetters[i])
            return static_cast<int>(i);
    return -1;
}

std::string TypeLetterOfItem(int item)
{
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
