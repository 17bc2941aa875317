/*
 * Checks how paths are split, how files are found by name or pattern, and how a configuration file
 * is looked up. The lookup tests build small trees in a temporary directory that the fixture makes
 * current, point ETC into it and pass a name that FindCfgFile may replace in place. Current
 * directory and ETC belong to the whole process, so the fixture saves both before each test and
 * restores them afterwards.
 */
#include "Files.h"
#include "Paths.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

struct SplitCase {
    std::string path, dir, name;
};

TEST(SplitPath, SplitsAtTheLastSeparatorOfEitherKind)
{
    // The separator itself goes to neither part, so "/touch" gives the same empty directory as a
    // bare "x.exe". A colon does not separate: "C:x.exe" stays whole as the name.
    const std::vector<SplitCase> cases = {
        { "C:\\tools\\x.exe", "C:\\tools", "x.exe" },
        { "x.exe", "", "x.exe" },
        { "C:\\tools\\", "C:\\tools", "" },
        { "c:/tools/x.exe", "c:/tools", "x.exe" },
        { "C:x.exe", "", "C:x.exe" },
        { "/usr/bin/touch", "/usr/bin", "touch" },
        { "/touch", "", "touch" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        // Starting from junk shows that SplitPath writes both results even when they are empty.
        std::string dir = "junk", name = "junk";
        SplitPath(c.path, dir, name);
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

// A fresh temporary directory as the current directory, with ETC put back afterwards.
class PathsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        cwd_ = fs::current_path();
        fs::current_path(dir_.Path());
        if (const char* etc = std::getenv("ETC"))
            etc_ = etc;
    }
    void TearDown() override
    {
        // The test must leave the temporary directory here, before dir_ is destroyed, which
        // happens after TearDown.
        fs::current_path(cwd_);
        if (etc_)
            setenv("ETC", etc_->c_str(), 1);
        else
            unsetenv("ETC");
    }
    std::string PathOf(const std::string& name) const { return dir_.File(name); }
    void WriteFile(const std::string& name, const std::string& content) const
    {
        std::ofstream(PathOf(name), std::ios::binary) << content;
    }

private:
    TTempDir dir_ { "vkd-paths-" };
    fs::path cwd_;
    // Empty when ETC was unset, so that TearDown can tell this from an empty value.
    std::optional<std::string> etc_;
};

using FileRoutines = PathsFixture;
using FindConfig = PathsFixture;

TEST_F(FileRoutines, FileFoundMatchesFilesDirectoriesAndPatterns)
{
    std::filesystem::create_directory(PathOf("sem"));
    WriteFile("sem/a.sem", "");
    EXPECT_FALSE(FileFound(""));
    EXPECT_TRUE(FileFound(PathOf("sem")));
    EXPECT_TRUE(FileFound(PathOf("sem/*.sem")));
    EXPECT_TRUE(FileFound("sem/?.sem"));
    EXPECT_FALSE(FileFound(PathOf("sem/*.txt")));
    EXPECT_FALSE(FileFound(PathOf("missing/dir/*.sem")));
    EXPECT_FALSE(FileFound("[")); // a pattern that cannot be searched
}

TEST_F(FindConfig, NameThenCurrentDirectoryThenEtc)
{
    std::filesystem::create_directories(PathOf("etc"));
    std::filesystem::create_directories(PathOf("sub"));
    WriteFile("here.cfg", "");
    WriteFile("etc/etc.cfg", "");
    WriteFile("etc/here.cfg", "");
    setenv("ETC", PathOf("etc").c_str(), 1);

    std::string name = PathOf("here.cfg");
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, PathOf("here.cfg"));

    // "here.cfg" lies in etc as well; the unchanged relative name shows that the current directory
    // won.
    name = "here.cfg"; // relative: as given, from the current directory
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, "here.cfg");

    name = "etc.cfg";
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, PathOf("etc") + "/etc.cfg");

    name = "none.cfg";
    // A failed search must leave the caller's name as it was, not as the last path tried.
    EXPECT_FALSE(FindCfgFile(name));
    EXPECT_EQ(name, "none.cfg");

    // From "sub" the relative name no longer leads to the first file, so the copy in etc is found.
    std::filesystem::current_path(PathOf("sub"));
    name = "here.cfg";
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, PathOf("etc") + "/here.cfg");
}

TEST_F(FindConfig, EtcUnsetTriesTheRootDirectory)
{
    unsetenv("ETC");
    std::string name = "velkodar-no-such-file.cfg";
    EXPECT_FALSE(FindCfgFile(name));
    // The current directory holds no "etc" in this test, so only the root can supply the file.
    name = "etc/passwd"; // "/" + name exists as a file
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, "/etc/passwd");
}

TEST_F(FindConfig, NamesAreTakenLiterally)
{
    std::filesystem::create_directories(PathOf("etc"));
    WriteFile("a1.cfg", "");
    WriteFile("x1.cfg", "");
    WriteFile("etc/b[1].cfg", "");
    setenv("ETC", PathOf("etc").c_str(), 1);
    // The empty name would otherwise match the current directory and then "/" itself.
    for (const std::string given : { "", "a?.cfg", "*.cfg", "x[1].cfg" }) {
        // Read as patterns, "a?.cfg" and "*.cfg" would match a1.cfg, and "x[1].cfg" would match
        // x1.cfg; no file bears any of these names literally.
        std::string name = given;
        EXPECT_FALSE(FindCfgFile(name)) << given;
        EXPECT_EQ(name, given);
    }
    // The reverse case: as a pattern this would look for "b1.cfg", which does not exist, while the
    // literal name does.
    std::string name = "b[1].cfg";
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, PathOf("etc") + "/b[1].cfg");
}

TEST_F(FindConfig, ADirectoryOfTheNameIsNoConfigurationFile)
{
    fs::create_directories(PathOf("velkodar.cfg"));
    // A directory of the name stands in both places, so each step of the search has to pass it
    // over.
    fs::create_directories(PathOf("etc/velkodar.cfg"));
    setenv("ETC", PathOf("etc").c_str(), 1);
    std::string name = "velkodar.cfg";
    EXPECT_FALSE(FindCfgFile(name));
    EXPECT_EQ(name, "velkodar.cfg");
    unsetenv("ETC");
    name = "tmp"; // "/tmp" is a directory
    EXPECT_FALSE(FindCfgFile(name));
}

} // namespace
