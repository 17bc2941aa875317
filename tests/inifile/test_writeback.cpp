// Reading a file and writing it back: exact bytes, when the disk is touched, open errors.
#include "IniFiles.h"
#include "support_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = VKD_FIXTURES;

class WriteBackTest : public testing::Test {
protected:
    TTempDir dir_;
};

TEST_F(WriteBackTest, WritesSectionsInOrderWithCrLfAndDropsComments)
{
    const std::string path = dir_.File("velkodar.cfg");
    fs::copy_file(kFixtures + "/sample.cfg", path);
    TAsciiIniFile ini(path);
    EXPECT_EQ(ini.ReadString("", "owner", ""), "me");
    EXPECT_EQ(ini.ReadInteger("PROGRAM", "signtime", 5), 0);
    ini.WriteString("program", "editor", "tedit.exe");
    ini.WriteInteger("screen", "textcolor", 5);
    ini.WriteInteger("Events", "NoOfEvents", 2);
    ini.Destroy();
    EXPECT_FALSE(ini.Changed());
    EXPECT_EQ(ReadBytes(path), ReadBytes(kFixtures + "/sample.written"));
    EXPECT_EQ(ReadBytes(path), TAsciiIniFile::FromText(ReadBytes(path))->Serialize());
}

TEST_F(WriteBackTest, CleanStoreLeavesTheFileAlone)
{
    const std::string path = dir_.File("velkodar.cfg");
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
    EXPECT_TRUE(dir_.Names().empty());
    {
        TAsciiIniFile ini(path, TIniVariant::Daemon);
        ini.WriteString("s", "k", "v");
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(ReadBytes(path), "[s]\r\n\r\nk=v\r\n\r\n");
    EXPECT_EQ(dir_.Names(), std::vector<std::string> { "new.cfg" });
}

TEST_F(WriteBackTest, EmptyFileNameNeverTouchesTheDisk)
{
    const fs::path saved = fs::current_path();
    fs::current_path(dir_.Path());
    {
        TAsciiIniFile ini("");
        EXPECT_EQ(ini.GetFileName(), "");
        ini.WriteString("s", "k", "v");
        EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
        EXPECT_NO_THROW(ini.Destroy());
        auto text = TAsciiIniFile::FromText("[s]\r\nk=1\r\n");
        text->WriteString("s", "k", "2");
        EXPECT_NO_THROW(text->Destroy());
    }
    {
        TAsciiIniFile dropped("");
        dropped.WriteString("s", "k", "v");
    }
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
        EXPECT_EQ(ini.GetFileName(), path);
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
    fs::remove(sub);
    EXPECT_THROW(ini.Destroy(), EInOutError);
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
    EXPECT_NO_THROW({
        TAsciiIniFile ini((sub / "velkodar.cfg").string());
        ini.WriteString("s", "k", "v");
        fs::remove(sub);
    });
    EXPECT_TRUE(dir_.Names().empty());
}

struct TOpenErrorCase {
    const char* Name;
    TIniVariant Variant;
    // Makes the unusable name inside the directory.
    std::function<std::string(const TTempDir&)> Prepare;
    const char* Message;
};

class OpenErrorTest : public testing::TestWithParam<TOpenErrorCase> { };

std::string DirectoryInPlace(const TTempDir& dir)
{
    fs::create_directory(dir.Path() / "velkodar.cfg");
    return dir.File("velkodar.cfg");
}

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
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenErrorTest,
    testing::Values(TOpenErrorCase { "SetupDirectory", TIniVariant::Setup, DirectoryInPlace, "Cannot open ini-file." },
        TOpenErrorCase { "DaemonDirectory", TIniVariant::Daemon, DirectoryInPlace, "Cannot open ini file." },
        TOpenErrorCase { "SetupCannotCreate", TIniVariant::Setup, InMissingDirectory, "Cannot open ini-file." },
        TOpenErrorCase { "DaemonCannotCreate", TIniVariant::Daemon, InMissingDirectory, "Cannot open ini file." }),
    [](const auto& c) { return std::string(c.param.Name); });

} // namespace
