// Reading a file and writing it back: exact bytes, when the disk is touched, open errors.
#include "IniFiles.h"
#include "support_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The macro must expand to a string naming the fixture directory; file names are joined to it with
// "/".
const std::string kFixtures = VKD_FIXTURES;

// GoogleTest builds a new fixture object for each test, so no test sees files left by another.
class WriteBackTest : public testing::Test {
protected:
    TTempDir dir_;
};

// One write of a test: a text, an integer or a boolean under a section and key.
struct TWrite {
    std::string Section;
    std::string Key;
    // Table rows wrap their texts in std::string because a bare literal is a pointer, which under
    // older rules for variant converts to bool rather than to a string. The value would then be
    // written as True.
    std::variant<std::string, std::int32_t, bool> Value;
};

// The text the store holds for a write.
std::string WrittenText(const TWrite& write)
{
    // This repeats the writers' format by hand, so that the reread values are checked against
    // something other than the writer itself. -8 gives "-8", and a boolean gives True or False
    // with a capital.
    if (const auto* text = std::get_if<std::string>(&write.Value))
        return *text;
    if (const auto* number = std::get_if<std::int32_t>(&write.Value))
        return std::to_string(*number);
    return std::get<bool>(write.Value) ? "True" : "False";
}

// Picks the writer by the type held, so a round trip also covers WriteInteger and WriteBool and
// not just WriteString.
void Apply(TAsciiIniFile& ini, const TWrite& write)
{
    if (const auto* text = std::get_if<std::string>(&write.Value))
        ini.WriteString(write.Section, write.Key, *text);
    else if (const auto* number = std::get_if<std::int32_t>(&write.Value))
        ini.WriteInteger(write.Section, write.Key, *number);
    else
        ini.WriteBool(write.Section, write.Key, std::get<bool>(write.Value));
}

struct TRead {
    std::string Section;
    std::string Key;
    std::string Expected;
};

struct TRoundTripCase {
    const char* Name;
    TIniVariant Variant;
    const char* ReadFile; // fixture copied in place first; none for a file that does not exist yet
    std::vector<TRead> Reads; // answered before the writes
    // Each write is looked up again in the reread file, so a case must not write one key twice,
    // use texts with outer blanks or exceed the line cut. A write to the unnamed section needs
    // that section to be first in the file, or its entry would join the section before it.
    std::vector<TWrite> Writes;
    const char* Written; // fixture with the exact bytes of the write-back
};

class RoundTripTest : public testing::TestWithParam<TRoundTripCase> {
protected:
    TTempDir dir_;
};

// Read the file, apply the writes, write back: the exact bytes; reading those again answers every
// write and writing them again changes nothing.
TEST_P(RoundTripTest, WritesTheExpectedBytesAndReadsThemBack)
{
    const auto& c = GetParam();
    const std::string path = dir_.File("velkodar.cfg");
    if (c.ReadFile)
        fs::copy_file(kFixtures + "/" + c.ReadFile, path);
    {
        TAsciiIniFile ini(path, c.Variant);
        // "missing" serves as the default here, so a row expecting "missing" states that the key
        // is not there.
        for (const auto& read : c.Reads)
            EXPECT_EQ(ini.ReadString(read.Section, read.Key, "missing"), read.Expected) << read.Key;
        for (const auto& write : c.Writes)
            Apply(ini, write);
        // Destroy writes the file and clears the mark, so the destructor at the end of the block
        // has nothing left to write. It is called by hand because it reports a failed write, which
        // the destructor keeps to itself.
        ini.Destroy();
        EXPECT_FALSE(ini.Changed());
    }
    const std::string written = ReadBytes(path);
    EXPECT_EQ(written, ReadBytes(kFixtures + "/" + c.Written));
    const TAsciiIniFile reread(path, c.Variant);
    for (const auto& write : c.Writes)
        EXPECT_EQ(reread.ReadString(write.Section, write.Key, "missing"), WrittenText(write)) << write.Key;
    // The written form is a fixed point: parsing it and serializing it again gives the same bytes,
    // so repeated saves do not make the empty lines pile up.
    EXPECT_EQ(reread.Serialize(), written);
}

// "Long=" and 250 x make 255 bytes, the most that is kept of one line.
const std::string kLong(250, 'x');

// The rows mix the case of section and key names on purpose of the lookup rule: "PROGRAM" and
// "Program" must reach the same section. The last row has a null ReadFile, so the constructor
// meets a name without a file and the bytes come from the writes alone.
INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTripTest,
    testing::Values(TRoundTripCase { "MixedLineEndsCommentsAndRepeats", TIniVariant::Setup, "sample.cfg",
                        { { "", "owner", "me" }, { "PROGRAM", "signtime", "0" }, { "Program", "CheckConfig", "True" } },
                        { { "program", "editor", std::string("tedit.exe") }, { "screen", "textcolor", 5 },
                            { "Events", "NoOfEvents", 2 } },
                        "sample.written" },
        TRoundTripCase { "HandWrittenFile", TIniVariant::Setup, "handwritten.cfg",
            { { "", "Version", "2" }, { "program", "Editor", "e.exe" }, { "Program", "Note", "a\tb" },
                { "Program", "Long", kLong }, { "Screen", "TextColor", "7" }, { "Lost", "k", "missing" } },
            { { "program", "RunatEnd", true }, { "", "Owner", std::string("you") }, { "screen", "TextColor", -1 },
                { "Events", "NoOfEvents", 0 } },
            "handwritten.written" },
        TRoundTripCase { "WindowPositionIntoASavedFile", TIniVariant::Setup, "positions.cfg", {},
            { { "Positions", "MainLeft", -8 }, { "positions", "maintop", 40 } }, "positions.written" },
        TRoundTripCase { "DaemonLinesEndAtLfToo", TIniVariant::Daemon, "daemonlines.cfg",
            { { "s", "k", "1" }, { "s", "m", "2" } }, { { "s", "k", std::string("3") } }, "daemonlines.written" },
        TRoundTripCase { "NewFile", TIniVariant::Setup, nullptr, {},
            { { "Program", "Editor", std::string("e.exe") }, { "Program", "CheckConfig", false },
                { "Events", "NoOfEvents", 1 }, { "Event 1", "Name", std::string("Backup") } },
            "new.written" }),
    [](const auto& c) { return std::string(c.param.Name); });

TEST_F(WriteBackTest, CleanStoreLeavesTheFileAlone)
{
    const std::string path = dir_.File("velkodar.cfg");
    // The comment and the mixed line ends would not survive a write-back, so any rewrite shows up
    // as a difference, even one that keeps all entries.
    const std::string original = "; note\r\n[s]\nk=1\nm=2\n";
    WriteBytes(path, original);
    {
        TAsciiIniFile ini(path, TIniVariant::Daemon);
        ini.ReadString("s", "k", "");
        ini.Destroy();
    }
    {
        TAsciiIniFile ini(path);
        ini.DeleteKey("s", "k"); // does not mark the store changed
    }
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(WriteBackTest, WritingTheSameValueStillRewritesTheFile)
{
    const std::string path = dir_.File("velkodar.cfg");
    WriteBytes(path, "; note\r\n[s]\r\nk=1\r\n");
    {
        TAsciiIniFile ini(path);
        // The value does not change, but the write marks the store. The comment is lost and the
        // layout gains its empty lines.
        ini.WriteString("s", "k", ini.ReadString("s", "k", ""));
    }
    EXPECT_EQ(ReadBytes(path), "[s]\r\n\r\nk=1\r\n\r\n");
}

TEST_F(WriteBackTest, EraseSectionAloneRewritesTheFile)
{
    const std::string path = dir_.File("velkodar.cfg");
    WriteBytes(path, "[a]\r\nk=1\r\n[b]\r\nm=2\r\n");
    TAsciiIniFile ini(path);
    ini.EraseSection("A");
    ini.Destroy();
    // The store is still alive here, so the bytes must have reached the file by the time Destroy
    // returns.
    EXPECT_EQ(ReadBytes(path), "[b]\r\n\r\nm=2\r\n\r\n");
}

TEST_F(WriteBackTest, MissingFileGivesEmptyStoreAndNoFileUntilAWrite)
{
    const std::string path = dir_.File("new.cfg");
    {
        TAsciiIniFile ini(path);
        EXPECT_EQ(ini.ReadString("s", "k", "def"), "def");
        EXPECT_FALSE(fs::exists(path));
        ini.Destroy();
    }
    // Opening a missing file for reading must leave nothing behind, neither an empty file nor a
    // helper file under another name.
    EXPECT_TRUE(dir_.Names().empty());
    {
        TAsciiIniFile ini(path, TIniVariant::Daemon);
        ini.WriteString("s", "k", "v");
        // A write changes memory only; the file appears when the store is closed at the end of the
        // block.
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(ReadBytes(path), "[s]\r\n\r\nk=v\r\n\r\n");
    EXPECT_EQ(dir_.Names(), std::vector<std::string> { "new.cfg" });
}

TEST_F(WriteBackTest, EmptyFileNameNeverTouchesTheDisk)
{
    const fs::path saved = fs::current_path();
    // A file made by mistake under a relative name would land in the current directory, so that is
    // moved to the empty temporary one.
    fs::current_path(dir_.Path());
    {
        TAsciiIniFile ini("");
        ini.WriteString("s", "k", "v");
        EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
        EXPECT_NO_THROW(ini.Destroy());
        auto text = TAsciiIniFile::FromText("[s]\r\nk=1\r\n");
        text.WriteString("s", "k", "2");
        EXPECT_NO_THROW(text.Destroy());
    }
    {
        // Destroy is not called here, so the destructor has to handle a changed store without a
        // file name as well.
        TAsciiIniFile dropped("");
        dropped.WriteString("s", "k", "v");
    }
    // The names are taken first and checked last. The current directory belongs to the whole
    // process and has to be restored for the tests that follow.
    const auto names = dir_.Names();
    fs::current_path(saved);
    EXPECT_TRUE(names.empty());
}

TEST_F(WriteBackTest, DestructorWritesBackWithoutDestroy)
{
    const std::string path = dir_.File("velkodar.cfg");
    {
        TAsciiIniFile ini(path);
        ini.WriteInteger("positions", "mainleft", 10);
    }
    EXPECT_EQ(ReadBytes(path), "[positions]\r\n\r\nmainleft=10\r\n\r\n");
}

TEST_F(WriteBackTest, FailedWriteRaisesAndKeepsTheStoreChangedForARetry)
{
    const fs::path sub = dir_.Path() / "sub";
    fs::create_directory(sub);
    const std::string path = (sub / "velkodar.cfg").string();
    TAsciiIniFile ini(path);
    ini.WriteString("s", "k", "v");
    // This works only while the directory is empty, so it also relies on the constructor and
    // WriteString not having created the file. With its parent gone, the write in Destroy must
    // fail.
    fs::remove(sub);
    EXPECT_THROW(ini.Destroy(), EInOutError);
    // The mark may be cleared only after a successful write. If it were cleared before, the second
    // Destroy would do nothing and the value would be lost without notice.
    EXPECT_TRUE(ini.Changed());
    fs::create_directory(sub);
    ini.Destroy();
    EXPECT_FALSE(ini.Changed());
    EXPECT_EQ(ReadBytes(path), "[s]\r\n\r\nk=v\r\n\r\n");
}

TEST_F(WriteBackTest, DestructorSwallowsAFailedWrite)
{
    const fs::path sub = dir_.Path() / "sub";
    fs::create_directory(sub);
    // The destructor runs at the closing brace, inside the macro. Destructors are noexcept by
    // default, so an exception leaving it would end the program rather than fail this check; it
    // has to be caught within the destructor.
    EXPECT_NO_THROW({
        TAsciiIniFile ini((sub / "velkodar.cfg").string());
        ini.WriteString("s", "k", "v");
        fs::remove(sub);
    });
    EXPECT_TRUE(dir_.Names().empty());
}

// A name that cannot be opened, as opposed to a file that is merely missing, which gives an empty
// store. The messages of the variants differ in one character, "ini-file" against "ini file", and
// are compared exactly.
struct TOpenErrorCase {
    const char* Name;
    TIniVariant Variant;
    // Makes the unusable name inside the directory.
    std::function<std::string(const TTempDir&)> Prepare;
    const char* Message;
};

class OpenErrorTest : public testing::TestWithParam<TOpenErrorCase> { };

// A directory occupies the name, so something exists there but cannot be read as a file.
std::string DirectoryInPlace(const TTempDir& dir)
{
    fs::create_directory(dir.Path() / "velkodar.cfg");
    return dir.File("velkodar.cfg");
}

// The file is missing and could not be created either, as its parent does not exist. The
// constructor must report that at once instead of starting empty and failing at the write-back.
std::string InMissingDirectory(const TTempDir& dir)
{
    return dir.File("missing/velkodar.cfg");
}

// Root reads every plain file whatever its mode bits, so unreadable names are made other ways.
TEST_P(OpenErrorTest, RaisesEIniFileErrorWithTheVariantsText)
{
    TTempDir dir;
    const std::string path = GetParam().Prepare(dir);
    try {
        TAsciiIniFile ini(path, GetParam().Variant);
        FAIL() << "no exception";
    } catch (const EIniFileError& e) {
        EXPECT_STREQ(e.what(), GetParam().Message);
    }
    // The failed open must not have created the parent directory to make the name usable.
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenErrorTest,
    testing::Values(TOpenErrorCase { "SetupDirectory", TIniVariant::Setup, DirectoryInPlace, "Cannot open ini-file." },
        TOpenErrorCase { "DaemonDirectory", TIniVariant::Daemon, DirectoryInPlace, "Cannot open ini file." },
        TOpenErrorCase { "SetupCannotCreate", TIniVariant::Setup, InMissingDirectory, "Cannot open ini-file." },
        TOpenErrorCase { "DaemonCannotCreate", TIniVariant::Daemon, InMissingDirectory, "Cannot open ini file." }),
    [](const auto& c) { return std::string(c.param.Name); });

} // namespace
