/*
 * Checks the wording of an event's next start and the two day-name functions. Each table row runs
 * through one helper that sets the country settings and the clock before it builds an event and
 * asks for the text, so a row stands alone. A second test sets conflicting states on one event
 * step by step, which makes the order of its steps part of what is checked.
 */
#include "test_event_helpers.h"

namespace {

struct TextCase {
    std::string name;
    TCountrySettings settings;
    TDateTime now;
    TDateTime next;
    // Only being non-empty counts: the tests name a semaphore file and create none, yet the text
    // gains "or semaphore".
    std::string semPath;
    std::string expected;
};

// Date order and separator keep their defaults; a caller that needs others sets them on the
// returned copy.
TCountrySettings Settings12(const std::string& am, const std::string& pm)
{
    TCountrySettings cs;
    cs.Clock24 = false;
    cs.AmText = am;
    cs.PmText = pm;
    return cs;
}

class NextStartTextTest : public EventFixture {
protected:
    std::string TextOf(const TextCase& c)
    {
        SetCountry(c.settings);
        SetNow(c.now);
        auto e = Plain(c.next);
        e->SemPath = c.semPath;
        return e->NextStartText();
    }
};

TEST_F(NextStartTextTest, EveryFormUnderBothClocks)
{
    const TDateTime morning = At(2024, 1, 1, 8);
    // A moment equal to now still counts as to come. Once passed, the text drops the time and
    // gives weekday and date, even for an hour ago on the same day.
    const std::vector<TextCase> cases = {
        { "today, 24 h", Settings24(), morning, At(2024, 1, 1, 9, 5), "", "at 9:05 today." },
        { "today with semaphore", Settings24(), morning, At(2024, 1, 1, 9, 5), "go.sem",
            "at 9:05 today or semaphore." },
        { "today, leading zero", Settings24('/', 0, true), morning, At(2024, 1, 1, 9, 5), "", "at 09:05 today." },
        { "today, 12 h", Settings12("am", "pm"), morning, At(2024, 1, 1, 9, 5), "", "at 9:05 am today." },
        { "tomorrow, 12 h", Settings12("am", "pm"), morning, At(2024, 1, 2, 21, 30), "", "at 9:30 pm tomorrow." },
        { "tomorrow, 24 h", Settings24(), morning, At(2024, 1, 2, 21, 30), "", "at 21:30 tomorrow." },
        { "later day, month-day-year", Settings24('/', 0), morning, At(2024, 1, 7, 10), "",
            "at 10:00 on Su, 01/07/2024." },
        { "later day, year-month-day", Settings24('-', 2), morning, At(2024, 1, 7, 10), "",
            "at 10:00 on Su, 2024-01-07." },
        { "later day, day-month-year, 12 h",
            [] {
                auto cs = Settings12("AM", "PM");
                cs.DateOrder = 1;
                cs.DateSeparator = '.';
                return cs;
            }(),
            morning, At(2024, 1, 7, 22), "x", "at 10:00 PM on Su, 07.01.2024 or semaphore." },
        { "passed an hour ago", Settings24(), At(2024, 1, 10, 10), At(2024, 1, 10, 9), "", "was on We, 01/10/2024." },
        { "passed, with semaphore, 12 h", Settings12("am", "pm"), At(2024, 1, 10, 10), At(2024, 1, 10, 9), "s",
            "was on We, 01/10/2024 or semaphore." },
        { "passed days ago", Settings24('/', 1), At(2024, 3, 20, 10), At(2024, 3, 1, 9), "", "was on Fr, 01/03/2024." },
        { "exactly now is still to come", Settings24(), At(2024, 1, 1, 9, 5), At(2024, 1, 1, 9, 5), "",
            "at 9:05 today." },
        { "over the year end", Settings24(), At(2023, 12, 31, 23), At(2024, 1, 1, 0, 30), "", "at 0:30 tomorrow." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(c), c.expected) << c.name;
}

// Shows the precedence by adding states: paused hides semaphore-only, and an error hides both and
// remains after the pause ends.
TEST_F(NextStartTextTest, PauseErrorAndSemaphoreOnly)
{
    SetNow(At(2024, 1, 1, 8));
    auto e = Plain(At(2024, 1, 1, 9));
    e->SemPath = "go.sem";
    e->RunSemOnly = true;
    EXPECT_EQ(e->NextStartText(), "at no time, on semaphore only.");
    e->Paused = true;
    EXPECT_EQ(e->NextStartText(), "paused");
    e->HasError = true;
    e->ErrorText = "every weekday is false.";
    EXPECT_EQ(e->NextStartText(), "error: every weekday is false.");
    e->Paused = false;
    EXPECT_EQ(e->NextStartText(), "error: every weekday is false.");
    // The whole text is held to 255 characters: the prefix takes 7, which leaves 248 of the 255
    // given.
    e->ErrorText = std::string(255, 'x');
    EXPECT_EQ(e->NextStartText(), "error: " + std::string(248, 'x'));
}

TEST(DayNames, ShortAndFull)
{
    const std::vector<std::string> shortNames = { "Su", "Mo", "Tu", "We", "Th", "Fr", "Sa" };
    const std::vector<std::string> names = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
        "Saturday" };
    // The two functions count from different bases: Sunday is 1 for ShortDayName and 0 for
    // DayName.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ShortDayName(i + 1), shortNames[static_cast<std::size_t>(i)]);
        EXPECT_EQ(DayName(i), names[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(ShortDayName(DayOfWeek(At(2024, 1, 7))), "Su");
    // DayOfWeek gives 4 for this Wednesday, so DayName needs 3.
    EXPECT_EQ(DayName(DayOfWeek(At(2024, 1, 10)) - 1), "Wednesday");
    // Numbers outside the range give an empty string.
    for (int bad : { -1, 8 })
        EXPECT_EQ(ShortDayName(bad), "") << bad;
    EXPECT_EQ(ShortDayName(0), "");
    EXPECT_EQ(DayName(7), "");
    EXPECT_EQ(DayName(-1), "");
}

} // namespace
