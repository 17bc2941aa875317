// Integer and boolean values of both readers, and what the writers put down.
#include "IniFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

const TIniVariant S = TIniVariant::Setup;
const TIniVariant D = TIniVariant::Daemon;
// No case below has 77 as its converted value, so a result of 77 can only mean that the conversion
// refused the text.
constexpr std::int32_t kDef = 77;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Expected is kDef where the reader must refuse the text, as the test passes kDef for the default.
struct TIntCase {
    TIniVariant Variant;
    std::string Text;
    std::int32_t Expected;
};

// GoogleTest finds this operator through the type's namespace and prints the case with it when a
// check fails. The quotes make leading and trailing blanks visible, which matter to the outcome
// here.
std::ostream& operator<<(std::ostream& os, const TIntCase& c)
{
    return os << (c.Variant == S ? "setup" : "daemon") << " \"" << c.Text << "\"";
}

class IntegerTest : public testing::TestWithParam<TIntCase> { };

// The value is stored as written (blanks kept), so the conversion sees it unchanged.
TEST_P(IntegerTest, ReadsAsExpected)
{
    const auto& c = GetParam();
    auto ini = TAsciiIniFile::FromText("", c.Variant);
    ini.WriteString("s", "k", c.Text);
    EXPECT_EQ(ini.ReadInteger("s", "k", kDef), c.Expected);
}

// The Setup reader drops blanks on both sides, takes what is then empty as 0, and allows a sign
// before decimal digits but not with "$". A tab is no blank. Hex fills 32 bits, so $FFFFFFFF is
// -1, while $100000000 needs a 33rd bit and is refused. Leading zeros do not count towards that
// limit: $000000001F is 31.
INSTANTIATE_TEST_SUITE_P(Setup, IntegerTest,
    testing::Values(TIntCase { S, "12", 12 }, TIntCase { S, "+5", 5 }, TIntCase { S, "-5", -5 },
        TIntCase { S, "007", 7 }, TIntCase { S, "$1F", 31 }, TIntCase { S, "$1f", 31 },
        TIntCase { S, "$000000001F", 31 }, TIntCase { S, "-$1F", kDef }, TIntCase { S, "+$1F", kDef },
        TIntCase { S, "$-1F", kDef }, TIntCase { S, "", 0 }, TIntCase { S, "   ", 0 }, TIntCase { S, "5 ", 5 },
        TIntCase { S, " 5", 5 }, TIntCase { S, "$", kDef }, TIntCase { S, "-", kDef }, TIntCase { S, "+", kDef },
        TIntCase { S, "5 5", kDef }, TIntCase { S, "- 5", kDef }, TIntCase { S, "5x", kDef },
        TIntCase { S, "0x1F", kDef }, TIntCase { S, "1.0", kDef }, TIntCase { S, "\t5", kDef },
        TIntCase { S, "2147483647", kMax }, TIntCase { S, "-2147483648", kMin }, TIntCase { S, "2147483648", kDef },
        TIntCase { S, "-2147483649", kDef }, TIntCase { S, "99999999999999999999999", kDef },
        TIntCase { S, "$7FFFFFFF", kMax }, TIntCase { S, "$FFFFFFFF", -1 }, TIntCase { S, "$100000000", kDef },
        TIntCase { S, "$1G", kDef }));

// The Daemon reader drops leading blanks only, so "5 " is refused, and empty text gives the
// default. A sign may precede "$" and is applied after the 32-bit value is formed: $FFFFFFFF is
// -1, so -$FFFFFFFF is 1, and -$80000000 wraps back to the minimum. Decimal digits must fit
// 2147483647 before the sign counts, so -2147483648 is refused here though Setup takes it.
INSTANTIATE_TEST_SUITE_P(Daemon, IntegerTest,
    testing::Values(TIntCase { D, "12", 12 }, TIntCase { D, "+5", 5 }, TIntCase { D, "-5", -5 },
        TIntCase { D, " 5", 5 }, TIntCase { D, "$1F", 31 }, TIntCase { D, "-$1F", -31 }, TIntCase { D, "+$1F", 31 },
        TIntCase { D, "", kDef }, TIntCase { D, "   ", kDef }, TIntCase { D, "5 ", kDef }, TIntCase { D, "$", kDef },
        TIntCase { D, "-", kDef }, TIntCase { D, "-$", kDef }, TIntCase { D, "$-1", kDef }, TIntCase { D, "5x", kDef },
        TIntCase { D, "1.0", kDef }, TIntCase { D, "2147483647", kMax }, TIntCase { D, "-2147483647", -kMax },
        TIntCase { D, "2147483648", kDef }, TIntCase { D, "-2147483648", kDef },
        TIntCase { D, "99999999999999999999999", kDef }, TIntCase { D, "$FFFFFFFF", -1 },
        TIntCase { D, "-$FFFFFFFF", 1 }, TIntCase { D, "-$80000000", kMin }, TIntCase { D, "$100000000", kDef },
        TIntCase { D, "$0000000100", 256 }));

// Where the text is refused, Expected equals Default; where it is understood, the cases use the
// opposite default, so that a fallback cannot pass for a conversion.
struct TBoolCase {
    std::string Text;
    bool Default;
    bool Expected;
};

std::ostream& operator<<(std::ostream& os, const TBoolCase& c)
{
    return os << "\"" << c.Text << "\" default " << c.Default;
}

class BoolTest : public testing::TestWithParam<std::tuple<TIniVariant, TBoolCase>> { };

TEST_P(BoolTest, ReadsAsExpected)
{
    // The tuple comes from Combine, which pairs both variants with every text: 2 times 13 cases.
    // The two readers differ for integers but must agree here.
    const auto& [variant, c] = GetParam();
    auto ini = TAsciiIniFile::FromText("", variant);
    ini.WriteString("s", "k", c.Text);
    EXPECT_EQ(ini.ReadBool("s", "k", c.Default), c.Expected);
}

// True and False count in any letter case, and other text gives the default. "yes" appears with
// both defaults to show that it is neither true nor false. Nothing is trimmed, so " True" is
// refused even though an integer may have a leading blank.
INSTANTIATE_TEST_SUITE_P(BothVariants, BoolTest,
    testing::Combine(testing::Values(S, D),
        testing::Values(TBoolCase { "True", false, true }, TBoolCase { "true", false, true },
            TBoolCase { "TRUE", false, true }, TBoolCase { "False", true, false }, TBoolCase { "fAlSe", true, false },
            TBoolCase { "1", false, false }, TBoolCase { "yes", false, false }, TBoolCase { "yes", true, true },
            TBoolCase { "", true, true }, TBoolCase { "", false, false }, TBoolCase { " True", false, false },
            TBoolCase { "Truex", false, false }, TBoolCase { "0", true, true })));

TEST(ValuesFromText, EmptyIntegerIsZeroForSetupAndDefaultForDaemon)
{
    // Here the parser trims first. " $1F " reaches both readers as "$1F", so Daemon gives 31
    // although it would refuse the trailing blank in a value stored by WriteString.
    const std::string text = "[screen]\r\nTextColor=\r\nBackColor = $1F \r\nWarnColor=-$1F\r\n";
    const auto setup = TAsciiIniFile::FromText(text, S);
    const auto daemon = TAsciiIniFile::FromText(text, D);
    EXPECT_EQ(setup.ReadInteger("screen", "TextColor", 7), 0);
    EXPECT_EQ(daemon.ReadInteger("screen", "TextColor", 7), 7);
    EXPECT_EQ(setup.ReadInteger("screen", "BackColor", 1), 31);
    EXPECT_EQ(daemon.ReadInteger("screen", "BackColor", 1), 31);
    EXPECT_EQ(setup.ReadInteger("screen", "WarnColor", 12), 12);
    EXPECT_EQ(daemon.ReadInteger("screen", "WarnColor", 12), -31);
}

TEST(ValuesFromText, MissingSectionOrKeyGivesDefault)
{
    const auto ini = TAsciiIniFile::FromText("[s]\r\nk=5\r\n", S);
    // A missing key is not the same as an empty value: Setup reads an empty value as 0 but gives
    // the default here.
    EXPECT_EQ(ini.ReadInteger("t", "k", kDef), kDef);
    EXPECT_EQ(ini.ReadInteger("s", "m", kDef), kDef);
    EXPECT_TRUE(ini.ReadBool("s", "m", true));
    EXPECT_EQ(ini.ReadString("s", "m", "def"), "def");
}

TEST(ValueWriters, WritePlainDecimalAndTheBooleanTexts)
{
    auto ini = TAsciiIniFile::FromText("", S);
    ini.WriteInteger("s", "neg", -5);
    ini.WriteInteger("s", "min", kMin);
    ini.WriteInteger("s", "max", kMax);
    ini.WriteBool("s", "yes", true);
    ini.WriteBool("s", "no", false);
    EXPECT_EQ(
        ini.Serialize(), "[s]\r\n\r\nneg=-5\r\nmin=-2147483648\r\nmax=2147483647\r\nyes=True\r\nno=False\r\n\r\n");
    // Setup can read the minimum back. A Daemon store would write the same text but answer the
    // default for it.
    EXPECT_EQ(ini.ReadInteger("s", "min", 0), kMin);
    EXPECT_TRUE(ini.ReadBool("s", "yes", false));
    EXPECT_FALSE(ini.ReadBool("s", "no", true));
}

} // namespace
