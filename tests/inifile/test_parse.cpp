// Reading INI text: line ends, Ctrl-Z, line cut, comments, headers, sections and entries.
#include "IniFiles.h"
#include "support_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds INI text to TAsciiIniFile::FromText and checks what the store then holds, without touching
// a file. The table cases look at the store through Serialize, so an expected result is the
// write-back's layout and not the input: comments are gone, and a named section has a blank line
// after its header and another after its entries. The ParseLookup tests ask the readers instead,
// mostly with a default that differs from the stored value, so that a miss can be told from a hit.
struct TParseCase {
    const char* Name;
    TIniVariant Variant;
    std::string Text;
    // What the store holds, as the write-back lays it out, split at CR LF.
    std::vector<std::string> Written;
};

const TIniVariant S = TIniVariant::Setup;
const TIniVariant D = TIniVariant::Daemon;
// Shared by the line end cases, which must all give the same store. The last empty string is the
// blank line that closes the section; the CR LF ending that line adds no further element.
const std::vector<std::string> kSectionA = { "[a]", "", "k=1", "j=2", "" };
// Longer than a line may be: of "k=" and 300 characters the first 255 stay, which leaves 253 for
// the value.
const std::string k300(300, 'x');

// Some literals are split after a hex escape because the next letter, such as the c of "c=3", is
// itself a hex digit and would be taken into the escape.
std::vector<TParseCase> ParseCases()
{
    // Entries without a section come out first, with no header or blank lines around them, even
    // when they stood after a later "[]". An empty line gives no entry, but a line of blanks gives
    // one with empty key and value, written as "=". A header cut at 255 characters loses its "]"
    // and is read like any unclosed header; the write-back adds the bracket again. Ctrl-Z ends the
    // text even beyond the cut, so CtrlZBeyondCut has no n=1, while Cut255Setup keeps it.
    return {
        { "CrLfSetup", S, "[a]\r\nk=1\r\nj=2\r\n", kSectionA },
        { "CrSetup", S, "[a]\rk=1\rj=2", kSectionA },
        { "LfSetup", S, "[a]\nk=1\nj=2\n", kSectionA },
        { "LfCrSetupGivesEmptyLines", S, "[a]\n\rk=1\n\rj=2\n\r", kSectionA },
        { "CrLfLfSetup", S, "a=1\r\n\nb=2\r\n", { "a=1", "b=2" } },
        { "CrLfDaemon", D, "[a]\r\nk=1\r\nj=2\r\n", kSectionA },
        { "CrDaemon", D, "[a]\rk=1\rj=2", kSectionA },
        { "LfDaemon", D, "[a]\nk=1\nj=2\n", kSectionA },
        { "LfDaemonKeyBeforeHeader", D, "k=1\n[a]\nj=2\n", { "k=1", "[a]", "", "j=2", "" } },
        { "LfCrDaemonGivesEmptyLines", D, "[a]\n\rk=1\n\rj=2\n\r", kSectionA },
        { "CrLfLfDaemon", D, "a=1\r\n\nb=2\r\n", { "a=1", "b=2" } },
        { "CtrlZMidLineSetup", S,
            "a=1\r\nb=2\x1a"
            "c=3\r\nd=4\r\n",
            { "a=1", "b=2" } },
        { "CtrlZMidLineDaemon", D,
            "a=1\r\nb=2\x1a"
            "c=3\r\nd=4\r\n",
            { "a=1", "b=2" } },
        { "CtrlZLineStart", S, "a=1\r\n\x1a[s]\r\nc=3\r\n", { "a=1" } },
        { "CtrlZBeyondCut", S, "k=" + k300 + "\x1a\r\nn=1\r\n", { "k=" + std::string(253, 'x') } },
        { "Cut255Setup", S, "k=" + k300 + "\r\nn=1\r\n", { "k=" + std::string(253, 'x'), "n=1" } },
        { "Cut255Daemon", D, "k=" + k300 + "\r\nn=1\r\n", { "k=" + std::string(253, 'x'), "n=1" } },
        { "Cut255Header", S, "[" + k300 + "]\r\nk=1\r\n", { "[" + std::string(254, 'x') + "]", "", "k=1", "" } },
        { "CommentsOnlyInColumnOne", S, "#a=1\r\n%b=2\r\n;c=3\r\n #d=4\r\n ;e=5\r\n", { " #d=4", " ;e=5" } },
        { "BlankBeforeBracketIsEntry", S, " [s]\r\nk=1\r\n", { " [s]=", "k=1" } },
        { "BlanksInsideBracketsKept", S, "[ s ]\r\nk=1\r\n", { "[ s ]", "", "k=1", "" } },
        { "MissingCloseBracket", S, "[s\r\nk=1\r\n", { "[s]", "", "k=1", "" } },
        { "TextAfterCloseIgnored", S, "[s] x=1\r\nk=1\r\n", { "[s]", "", "k=1", "" } },
        { "NameEndsAtFirstClose", S, "[a[b]c]\r\nk=1\r\n", { "[a[b]", "", "k=1", "" } },
        { "UnnamedBeforeHeaderAndAfterEmptyHeader", S, "a=1\r\n[s]\r\nb=2\r\n[]\r\nc=3\r\n",
            { "a=1", "c=3", "[s]", "", "b=2", "" } },
        { "EmptyHeaderFirst", S, "[]\r\na=1\r\n[s]\r\nb=2\r\n", { "a=1", "[s]", "", "b=2", "" } },
        { "RepeatedSectionContinuesFirst", S, "[s]\r\na=1\r\n[t]\r\nb=2\r\n[S]\r\nc=3\r\n",
            { "[s]", "", "a=1", "c=3", "", "[t]", "", "b=2", "" } },
        { "RepeatedKeysKept", S, "[s]\r\nk=1\r\nK=2\r\n", { "[s]", "", "k=1", "K=2", "" } },
        { "KeyAndValueTrimmed", S, "  k  =  v  v  \r\n", { "k=v  v" } },
        { "BlankLineIsEmptyEntry", S, "[s]\r\n   \r\n", { "[s]", "", "=", "" } },
        { "TabIsNoBlank", S, "\tk\t=\tv\t\r\n", { "\tk\t=\tv\t" } },
        { "NoEqualsGivesEmptyValue", S, "just text\r\n", { "just text=" } },
        { "ValueKeepsLaterEquals", S, "k==v=w\r\n", { "k==v=w" } },
        { "EmptyKey", S, "=v\r\n", { "=v" } },
        { "ControlCharactersBelongToLine", S,
            "k=a\x01\x7f"
            "b\r\n",
            { "k=a\x01\x7f"
              "b" } },
        { "EmptyText", S, "", {} },
        { "OnlyCommentsAndEmptyLines", S, "#x\r\n\r\n;y\r\n\r\n%z", {} },
        { "SectionWithoutEntries", S, "[s]\r\n[t]\r\nk=1\r\n", { "[s]", "", "", "[t]", "", "k=1", "" } },
    };
}

class ParseTest : public testing::TestWithParam<TParseCase> { };

TEST_P(ParseTest, HoldsWhatTheTextSays)
{
    const auto& c = GetParam();
    const auto ini = TAsciiIniFile::FromText(c.Text, c.Variant);
    // Goes through the serializer, so a change of the write-back's layout fails these cases as
    // well as a change of the parser.
    EXPECT_EQ(CrLfLines(ini.Serialize()), c.Written);
    // Dropped comments, cut lines and merged sections do not count as a change; only later writes
    // may set the flag.
    EXPECT_FALSE(ini.Changed());
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest, testing::ValuesIn(ParseCases()), [](const auto& c) { return std::string(c.param.Name); });

TEST(ParseLookup, NamesCompareCaseBlindButUntrimmed)
{
    const auto ini = TAsciiIniFile::FromText("[ s ]\r\nk=1\r\n[Screen]\r\nTextColor=3\r\n");
    // The blanks inside the brackets belong to the section name, so "s" misses and " s " hits.
    EXPECT_EQ(ini.ReadString("s", "k", "def"), "def");
    EXPECT_EQ(ini.ReadString(" s ", "k", "def"), "1");
    EXPECT_EQ(ini.ReadString(" S ", "K", "def"), "1");
    EXPECT_EQ(ini.ReadInteger("SCREEN", "textcolor", 7), 3);
    EXPECT_EQ(ini.ReadString("screen ", "TextColor", "def"), "def");
    // Keys are trimmed when the text is read, but the name asked for is not, so a trailing blank
    // never matches here.
    EXPECT_EQ(ini.ReadString("screen", "TextColor ", "def"), "def");
}

TEST(ParseLookup, CaseMappingIsAsciiOnly)
{
    // In Latin-1 the bytes C4 and E4 are the capital and small form of one letter, 32 apart like A
    // and a. A case mapping that knew Latin-1 would find the section under both.
    const auto ini = TAsciiIniFile::FromText("[\xc4]\r\nk=1\r\n");
    EXPECT_EQ(ini.ReadString("\xc4", "k", "def"), "1");
    EXPECT_EQ(ini.ReadString("\xe4", "k", "def"), "def");
}

TEST(ParseLookup, FirstOfRepeatedKeyAndMergedSectionIsRead)
{
    // [S] continues [s], which then holds k=1, k=2 and m=3 in this order. The lookup of k stops at
    // 1, and m is found although it stood under the second header; [t] in between stays separate.
    const auto ini = TAsciiIniFile::FromText("[s]\r\nk=1\r\n[t]\r\nk=9\r\n[S]\r\nk=2\r\nm=3\r\n");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "1");
    EXPECT_EQ(ini.ReadString("s", "m", ""), "3");
    EXPECT_EQ(ini.ReadString("t", "k", ""), "9");
}

TEST(ParseLookup, UnnamedSectionHoldsEntriesBeforeFirstHeader)
{
    const auto ini = TAsciiIniFile::FromText("a=1\r\n[s]\r\nb=2\r\n[]\r\nc=3\r\n");
    EXPECT_EQ(ini.ReadString("", "a", ""), "1");
    EXPECT_EQ(ini.ReadString("", "c", ""), "3");
    // The "[]" line ends [s], so c must not be found there.
    EXPECT_EQ(ini.ReadString("s", "c", "def"), "def");
}

TEST(ParseLookup, EmptyStoreAnswersDefaultsAndHasNoUnnamedSection)
{
    const auto ini = TAsciiIniFile::FromText("#only a comment\r\n\r\n");
    EXPECT_EQ(ini.ReadString("", "x", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("s", "x", 42), 42);
    EXPECT_TRUE(ini.ReadBool("s", "x", true));
    std::vector<std::string> keys;
    // Besides the defaults, the list of keys shows that comments and empty lines leave no entries
    // behind.
    ini.ReadSection("", keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(ini.Serialize(), "");
}

TEST(ParseLookup, ReadingNeverCreatesASection)
{
    // Not const, because DeleteKey may modify the store; here it names a section that does not
    // exist and must not add it.
    auto ini = TAsciiIniFile::FromText("[s]\r\nk=1\r\n");
    std::vector<std::string> lines;
    ini.ReadString("x", "k", "");
    ini.ReadInteger("", "k", 0);
    ini.ReadBool("y", "k", false);
    ini.ReadSection("z", lines);
    ini.ReadSectionValues("w", lines);
    ini.DeleteKey("v", "k");
    EXPECT_TRUE(lines.empty());
    // The blank lines come from the write-back's layout. A section created by one of the calls
    // would show up as a further header.
    EXPECT_EQ(ini.Serialize(), "[s]\r\n\r\nk=1\r\n\r\n");
}

} // namespace
