// The event pages' time and date fields read a text as the daemon reads the keys: what the daemon
// refuses is refused, and what it takes gives the same moment.
#include "CountrySettings.h"
#include "DateText.h"
#include "uevent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

class EventFields : public ::testing::Test {
protected:
    void SetUp() override { SetCountry(TCountrySettings {}); } // month/day/year, "/" and ":"
};

TEST_F(EventFields, TimesAreReadAsTheDaemonReadsThem)
{
    const struct {
        const char* Text;
        std::optional<int> Minutes; // none: refused
    } cases[] = {
        { "10:00", 600 },
        { "7", 420 },
        { "9:05:00 pm", 21 * 60 + 5 },
        { "10.30", 630 }, // another separator is read on the second try
        { "10:00 foo", std::nullopt },
        { "11:00x", std::nullopt },
        { "25:61", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        const auto time = ReadEventTime(c.Text);
        ASSERT_EQ(time.has_value(), c.Minutes.has_value()) << c.Text;
        if (time) {
            EXPECT_EQ(std::llround(*time * 1440.0L), *c.Minutes) << c.Text;
        }
    }
}

TEST_F(EventFields, DatesAreReadAsTheDaemonReadsThem)
{
    EXPECT_FALSE(ReadEventDate("02/30/2024"));
    EXPECT_FALSE(ReadEventDate(""));
    EXPECT_EQ(ReadEventDate("12/30/1899"), DaemonToSetup(0.0)) << "the daemon's day 0";
    EXPECT_EQ(ReadEventDate("02/29/2024"), SetupEncodeDate(2024, 2, 29));
}

// A text the daemon cannot read is shown as the file held it; any other as its value.
TEST_F(EventFields, ShowTheTextReadWhenTheDaemonCannotReadIt)
{
    EXPECT_EQ(EventMomentText(0.0L, std::string("25:61"), false), "25:61");
    EXPECT_EQ(EventMomentText(0.5L, std::string("12:00"), false), EventTimeText(0.5L));
    EXPECT_EQ(EventMomentText(0.5L, std::nullopt, false), EventTimeText(0.5L));
    EXPECT_EQ(EventMomentText(0.0L, std::string(""), true), "");
}

} // namespace
