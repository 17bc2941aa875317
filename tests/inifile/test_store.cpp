// Changes in memory: writers, deletes, erases, section lists and the Changed mark.
#include "IniFiles.h"
#include "support_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// No blank lines in the input, and k stands twice. The blank line after a header and the one after
// a section's last entry in the results below are therefore put in by Serialize.
const std::string kSample = "[program]\r\nRunAtEnd=False\r\nk=1\r\nk=2\r\n[screen]\r\nTextColor=7\r\n";

TEST(StoreWrites, KeyKeepsItsFileSpellingAndFirstDuplicateIsReplaced)
{
    auto ini = TAsciiIniFile::FromText(kSample);
    // Section and key are both given in a case other than the file's. They still match, and only
    // the value changes: the written line keeps the stored name, RunAtEnd.
    ini.WriteBool("PROGRAM", "RunatEnd", true);
    // Of the two entries named k only the first is replaced, so k=1 becomes k=9 and k=2 stays
    // where it was.
    ini.WriteString("program", "K", "9");
    EXPECT_EQ(CrLfLines(ini.Serialize()),
        (std::vector<std::string> {
            "[program]", "", "RunAtEnd=True", "k=9", "k=2", "", "[screen]", "", "TextColor=7", "" }));
}

TEST(StoreWrites, NewKeysAndSectionsGoToTheEnd)
{
    auto ini = TAsciiIniFile::FromText(kSample);
    ini.WriteString("program", "new", "x");
    // This section is made between two writes to older ones. BackColor, written after it, must
    // still land at the end of [screen] and not at the end of the text.
    ini.WriteString("Events", "NoOfEvents", "1");
    ini.WriteString("screen", "BackColor", "1");
    EXPECT_EQ(CrLfLines(ini.Serialize()),
        (std::vector<std::string> { "[program]", "", "RunAtEnd=False", "k=1", "k=2", "new=x", "", "[screen]", "",
            "TextColor=7", "BackColor=1", "", "[Events]", "", "NoOfEvents=1", "" }));
}

TEST(StoreWrites, ValueIsStoredWithItsBlanksAndReadsBackTrimmed)
{
    auto ini = TAsciiIniFile::FromText("");
    ini.WriteString("s", "k", "  v  ");
    // The store in memory gives back exactly what was written. The blanks are lost only when the
    // text is read again, so one key can read differently before and after a save.
    EXPECT_EQ(ini.ReadString("s", "k", ""), "  v  ");
    const std::string written = ini.Serialize();
    EXPECT_EQ(written, "[s]\r\n\r\nk=  v  \r\n\r\n");
    EXPECT_EQ(TAsciiIniFile::FromText(written).ReadString("s", "k", ""), "v");
}

TEST(StoreWrites, LongEntryIsWrittenWholeAndReadBackCut)
{
    auto ini = TAsciiIniFile::FromText("");
    // "key=" and 300 characters make a line of 304. Reading keeps the first 255 of it, which
    // leaves 255 - 4 = 251 characters of value.
    const std::string value(300, 'v');
    ini.WriteString("s", "key", value);
    EXPECT_EQ(ini.ReadString("s", "key", ""), value);
    const std::string written = ini.Serialize();
    // The cut belongs to reading alone; the writer must put out the whole value, or the stored
    // data would shrink with a save.
    EXPECT_NE(written.find("key=" + value + "\r\n"), std::string::npos);
    EXPECT_EQ(TAsciiIniFile::FromText(written).ReadString("s", "key", ""), std::string(251, 'v'));
}

TEST(StoreWrites, UnnamedSectionMadeLateIsWrittenLastUnderAnEmptyHeader)
{
    auto ini = TAsciiIniFile::FromText("[a]\r\nk=1\r\n");
    // The unnamed section comes after [a] here. Without a header of its own, x=2 would be read
    // back as an entry of [a], so the writer gives it the header "[]".
    ini.WriteString("", "x", "2");
    EXPECT_EQ(ini.ReadString("", "x", ""), "2");
    const std::string written = ini.Serialize();
    EXPECT_EQ(written, "[a]\r\n\r\nk=1\r\n\r\n[]\r\n\r\nx=2\r\n\r\n");
    const auto reread = TAsciiIniFile::FromText(written);
    EXPECT_EQ(reread.ReadString("a", "x", "none"), "none");
    EXPECT_EQ(reread.ReadString("", "x", ""), "2");
}

TEST(StoreWrites, UnnamedSectionReadFirstIsWrittenFirstWithoutHeader)
{
    const auto first = TAsciiIniFile::FromText("u=1\r\n[a]\r\nk=1\r\n");
    // Entries before the first header need none to be read back as unnamed. This part gets no
    // blank lines either: "[a]" follows u=1 directly.
    EXPECT_EQ(first.Serialize(), "u=1\r\n[a]\r\n\r\nk=1\r\n\r\n");
    const auto late = TAsciiIniFile::FromText("[a]\r\nk=1\r\n[]\r\nu=1\r\n");
    EXPECT_EQ(late.Serialize(), "[a]\r\n\r\nk=1\r\n\r\n[]\r\n\r\nu=1\r\n\r\n");
}

// Every entry the write-back writes reads back as the same entry, in both readers.
TEST(StoreWrites, EveryEntryReadsBackAsTheSameEntry)
{
    // Lines that are easily changed by a round trip: an indented header, keys that start with a
    // comment sign or a bracket, the unnamed section opened twice, and lines that are blank, have
    // no equals sign or have no key.
    const std::string texts[] = {
        "[Events]\r\nNoOfEvents=2\r\n[Event 1]\r\nProgram=/bin/echo\r\n  [Event 2]\r\nProgram=/bin/rm\r\n",
        "[s]\r\n ;k=1\r\n  #k=2\r\n %k=3\r\n [t]=4\r\n",
        "[s]\r\nk=1\r\n[]\r\nu=2\r\n[t]\r\n[]\r\nv=3\r\n",
        "[s]\r\n   \r\nno equals\r\n =x\r\n",
    };
    for (const std::string& text : texts) {
        for (const TIniVariant variant : { TIniVariant::Setup, TIniVariant::Daemon }) {
            const auto read = TAsciiIniFile::FromText(text, variant);
            const std::string written = read.Serialize();
            const auto again = TAsciiIniFile::FromText(written, variant);
            // Writing what was just read must give the same text again, so repeated saves don't
            // let the file drift.
            EXPECT_EQ(again.Serialize(), written) << text;
            // These names cover the headers in the four texts, with "[t]=4" looked at as a
            // possible section t. A name that a text lacks must give the same result on both sides
            // too.
            for (const std::string section : { "", "s", "t", "Events", "Event 1", "Event 2" }) {
                std::vector<std::string> before, after;
                read.ReadSectionValues(section, before);
                again.ReadSectionValues(section, after);
                EXPECT_EQ(after, before) << text << " [" << section << "]";
            }
        }
    }
    // The indented header must not turn into a real one by being written. If its blanks were
    // dropped, the second reading would find Event 2 with /bin/rm as its program.
    const auto events = TAsciiIniFile::FromText(TAsciiIniFile::FromText(texts[0]).Serialize(), TIniVariant::Daemon);
    EXPECT_EQ(events.ReadString("Event 2", "Program", "none"), "none");
    EXPECT_EQ(events.ReadString("Event 1", "Program", ""), "/bin/echo");
}

TEST(StoreDeletes, DeleteKeyRemovesOnlyTheFirstEntry)
{
    auto ini = TAsciiIniFile::FromText(kSample);
    // Removes k=1, which uncovers the duplicate: the next read finds k=2. The second delete takes
    // that one, and the third, like the one for "missing", finds nothing and does no harm.
    ini.DeleteKey("program", "K");
    EXPECT_EQ(ini.ReadString("program", "k", ""), "2");
    ini.DeleteKey("program", "k");
    ini.DeleteKey("program", "k");
    ini.DeleteKey("program", "missing");
    EXPECT_EQ(ini.ReadString("program", "k", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("program", "RunAtEnd", ""), "False");
}

TEST(StoreDeletes, EraseSectionRemovesItAndAWriteMakesItAnewAtTheEnd)
{
    auto ini = TAsciiIniFile::FromText(kSample);
    ini.WriteString("program", "k", "1"); // program is now the current section
    ini.EraseSection("PROGRAM");
    EXPECT_EQ(ini.ReadString("program", "k", "gone"), "gone");
    // The erased section was the last one written to. If the store still took it for the current
    // one, this entry would go there and be absent from the output.
    ini.WriteString("program", "k", "3");
    EXPECT_EQ(CrLfLines(ini.Serialize()),
        (std::vector<std::string> { "[screen]", "", "TextColor=7", "", "[program]", "", "k=3", "" }));
}

TEST(StoreLists, ReadSectionAndValuesAppendInOrder)
{
    auto ini = TAsciiIniFile::FromText("[s]\r\na=1\r\nB=\r\na=3\r\n");
    ini.WriteString("s", "long", std::string(300, 'x'));
    // The list starts with an entry of its own, which must survive: both readers append and leave
    // the clearing to the caller.
    std::vector<std::string> keys { "kept" };
    ini.ReadSection("S", keys);
    // Duplicates are listed as often as they occur, and a key with an empty value counts as a key.
    EXPECT_EQ(keys, (std::vector<std::string> { "kept", "a", "B", "a", "long" }));
    std::vector<std::string> lines { "kept" };
    ini.ReadSectionValues("s", lines);
    // Stops here on a wrong size, because the lines below index into the vector.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "a=1");
    EXPECT_EQ(lines[2], "B=");
    EXPECT_EQ(lines[3], "a=3");
    // The 255 limit holds for the whole "key=value" line here as well: "long=" takes 5, so 250 of
    // the 300 characters are left.
    EXPECT_EQ(lines[4], "long=" + std::string(250, 'x'));
}

// One operation on a freshly read store and the mark expected after it. Name also becomes part of
// the test's name, so it may hold only letters, digits and underscores.
struct TChangedCase {
    const char* Name;
    std::function<void(TAsciiIniFile&)> Operation;
    bool Changed;
};

class ChangedTest : public testing::TestWithParam<TChangedCase> { };

TEST_P(ChangedTest, MarksTheStoreAsExpected)
{
    auto ini = TAsciiIniFile::FromText("[s]\r\nk=1\r\nb=True\r\n");
    GetParam().Operation(ini);
    EXPECT_EQ(ini.Changed(), GetParam().Changed);
}

// Writing sets the mark even when the value stays the same, and erasing sets it only when the
// section was there. DeleteKey leaves it alone although an entry goes, so a caller can't tell from
// Changed that a key was deleted.
INSTANTIATE_TEST_SUITE_P(Operations, ChangedTest,
    testing::Values(TChangedCase { "Reads",
                        [](TAsciiIniFile& i) {
                            std::vector<std::string> l;
                            i.ReadString("s", "k", "");
                            i.ReadInteger("s", "k", 0);
                            i.ReadBool("s", "b", false);
                            i.ReadSection("s", l);
                            i.ReadSectionValues("s", l);
                        },
                        false },
        TChangedCase { "DeleteExistingKey", [](TAsciiIniFile& i) { i.DeleteKey("s", "k"); }, false },
        TChangedCase { "EraseExistingSection", [](TAsciiIniFile& i) { i.EraseSection("S"); }, true },
        TChangedCase { "EraseMissingSection", [](TAsciiIniFile& i) { i.EraseSection("t"); }, false },
        TChangedCase { "WriteSameString", [](TAsciiIniFile& i) { i.WriteString("s", "k", "1"); }, true },
        TChangedCase { "WriteSameInteger", [](TAsciiIniFile& i) { i.WriteInteger("s", "k", 1); }, true },
        TChangedCase { "WriteSameBool", [](TAsciiIniFile& i) { i.WriteBool("s", "b", true); }, true },
        TChangedCase { "WriteNewSection", [](TAsciiIniFile& i) { i.WriteString("t", "k", "1"); }, true }),
    [](const auto& c) { return std::string(c.param.Name); });

TEST(StoreErrors, ErrorRaisesEIniFileErrorWithTheMessage)
{
    const auto ini = TAsciiIniFile::FromText("");
    try {
        ini.Error("some text");
        // Reached only when Error returns. An exception of another type passes the handler below
        // and fails the test as well.
        FAIL() << "no exception";
    } catch (const EIniFileError& e) {
        EXPECT_STREQ(e.what(), "some text");
    }
}

} // namespace
