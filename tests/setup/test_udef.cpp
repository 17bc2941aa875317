// The setup's event record, its limits and the colour names.
#include "udef.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CoreEvent, StartsWithTheRecordDefaults)
{
    const TEvent e;
    EXPECT_EQ(e.Name, "<no name>");
    EXPECT_EQ(e.Type, "f");
    EXPECT_TRUE(e.Program.empty());
    EXPECT_EQ(e.EDate, -1.0L);
    EXPECT_EQ(e.ETime, -1.0L);
    EXPECT_EQ(e.DoNotRunFrom, 0.0L);
    EXPECT_EQ(e.DoNotRunUntil, 0.0L);
    // Days are indexed from 1 to 7, so element 0 is left out of the check.
    for (int day = 1; day <= 7; ++day)
        EXPECT_TRUE(e.RunOnDays[day]) << day;
    EXPECT_TRUE(e.RunDaily);
    EXPECT_TRUE(e.RunSemOnly);
    EXPECT_TRUE(e.Log);
    EXPECT_FALSE(
        e.Min || e.Unmissable || e.RunAtStartup || e.RunAtEnd || e.RunAtMonUltimo || e.Related || e.DelSemAfterStart);
    EXPECT_EQ(e.RunEveryXMin + e.RunEveryXHour + e.RunEveryXDay + e.RunEveryXMon + e.SemDelay, 0);
    EXPECT_TRUE(e.EDateTimeList.empty());
}

TEST(CoreEvent, TextsAreCutToTheirLimitWhenAssigned)
{
    TEvent e;
    // One character over the limit of 30, the smallest input that forces a cut.
    e.Name = std::string(31, 'n');
    EXPECT_EQ(e.Name.size(), 30u);
    e.Name = "short";
    EXPECT_EQ(e.Name, "short");
    e.Program = std::string(300, 'p');
    EXPECT_EQ(e.Program.size(), 255u);
    // Type keeps a single character, so the second one is dropped; an empty text stays empty and
    // does not fall back to the default "f".
    e.Type = "wx";
    EXPECT_EQ(e.Type, "w");
    e.Type = "";
    EXPECT_TRUE(e.Type.empty());
}

TEST(CoreEvent, CutNeverSplitsAUtf8Character)
{
    struct Case {
        std::string Text;
        std::string Kept;
    };
    const std::string a29(29, 'a');
    // The limit counts bytes. 29 + 2 bytes make 31, and a cut at 30 would leave a lone \xc3, so
    // the whole character goes and 29 remain. With the extra b the cut falls between characters
    // and 30 remain. 28 + 3 bytes drop back to 28. The last text is exactly 30 bytes, so it is
    // kept whole although it holds nothing but continuation bytes.
    for (const Case& c : { Case { a29 + "\xc3\xa4", a29 }, Case { a29 + "b\xc3\xa4", a29 + "b" },
             Case { std::string(28, 'a') + "\xe2\x82\xac", std::string(28, 'a') },
             Case { std::string(30, 'a') + "\xe2\x82\xac", std::string(30, 'a') },
             Case { std::string(30, '\x80'), std::string(30, '\x80') } }) {
        TEvent e;
        e.Name = c.Text;
        EXPECT_EQ(e.Name.str(), c.Kept) << c.Text.size();
    }
}

TEST(CoreSetup, StartsBeforeAnyLoad)
{
    const TSetup setup;
    EXPECT_EQ(setup.CfgFileName, "velkodar.cfg");
    EXPECT_EQ(setup.TitleText + " version " + setup.VersionText, "Velkodar Setup version 1.0beta3");
    EXPECT_EQ(setup.LineBreak, "\n\r");
    EXPECT_EQ(setup.CurrentEvent, -1);
    EXPECT_EQ(setup.MainLeft, 0);
    EXPECT_EQ(setup.MainTop, 0);
    // No slot owns or points to an event yet, which matches CurrentEvent being -1, an index
    // outside the table.
    for (const auto& slot : setup.EventTable)
        EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(setup.ColorList.empty());
}

TEST(CoreColorList, HoldsTheSixteenNamesInNumberOrder)
{
    TSetup setup;
    InitColorList(setup);
    const std::vector<std::string> expected = { "Black", "Blue", "Green", "Cyan", "Red", "Magenta", "Brown",
        "LightGray", "DarkGray", "LightBlue", "LightGreen", "LightCyan", "LightRed", "LightMagenta", "Yellow",
        "White" };
    // The comparison covers order too, since a name's position is its number: Black is 0, White is
    // 15.
    EXPECT_EQ(setup.ColorList, expected);
    // Filling the same setup again would give 32 names if the call appended without clearing.
    InitColorList(setup);
    EXPECT_EQ(setup.ColorList.size(), 16u) << "a second fill replaces the list";
    EXPECT_EQ(BackColorCount, 8);
}

} // namespace
