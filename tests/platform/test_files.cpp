// Names taken on disk and whole-file writes.
#include "FileSizeLimit.h"
#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh directory with a file, a directory, a link to the file and a link whose
// target does not exist.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Longer than what the tests write over it, so a write that did not shorten the file would
        // leave a visible tail.
        ASSERT_TRUE(WriteWholeFile(PathOf("file"), "old and longer content"));
        fs::create_directory(dir_ / "dir");
        fs::create_symlink(dir_ / "file", dir_ / "link");
        fs::create_symlink(dir_ / "missing", dir_ / "dangling");
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    std::string Content(const std::string& name) const
    {
        std::string content;
        EXPECT_TRUE(ReadWholeFile(PathOf(name), content)) << name;
        return content;
    }

    TTempDir tempDir_ { "vkd-files-" };
    // Refers into tempDir_, which therefore has to be declared, and so constructed, before it.
    const fs::path& dir_ = tempDir_.Path();
};

TEST_F(FilesTest, NameTakenByAnyEntryWithoutFollowingLinks)
{
    struct TCase {
        std::string Name;
        bool Taken;
    };
    // A dangling link takes its name although nothing can be opened through it; a check that
    // followed links would call the name free. A path that leads through a regular file or a
    // missing directory names nothing.
    const std::vector<TCase> cases = {
        { "file", true },
        { "dir", true },
        { "link", true },
        { "dangling", true },
        { "missing", false },
        { "missing/below", false },
        { "file/below", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameTaken(PathOf(c.Name)), c.Taken) << c.Name;
    EXPECT_FALSE(NameTaken(""));
}

TEST_F(FilesTest, WriteWholeFileReplacesTheContentOrCreatesTheFile)
{
    EXPECT_TRUE(WriteWholeFile(PathOf("file"), "12\r\n"));
    EXPECT_EQ(Content("file"), "12\r\n");
    EXPECT_TRUE(WriteWholeFile(PathOf("new"), "new\r\n"));
    EXPECT_EQ(Content("new"), "new\r\n");
    EXPECT_TRUE(WriteWholeFile(PathOf("file"), ""));
    EXPECT_EQ(Content("file"), "");
}

TEST_F(FilesTest, WriteWholeFileWritesThroughALink)
{
    EXPECT_TRUE(WriteWholeFile(PathOf("link"), "through"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
    EXPECT_EQ(Content("file"), "through");
    // The link is followed even without a target: the write makes the file "missing", which the
    // link names.
    EXPECT_TRUE(WriteWholeFile(PathOf("dangling"), "made"));
    EXPECT_EQ(Content("missing"), "made");
}

TEST_F(FilesTest, WriteWholeFileFailsWhenItCannotOpenOrWrite)
{
    // The first four paths fail on opening. /dev/full opens but refuses the data with "no space
    // left", so the result of the write has to be checked too.
    for (const std::string& path :
        { PathOf("dir"), PathOf("missing/below"), PathOf("file/below"), std::string(), std::string("/dev/full") })
        EXPECT_FALSE(WriteWholeFile(path, "x")) << path;
}

TEST_F(FilesTest, WriteWholeFileLeavesNoFileThatAWriteFailedOn)
{
    {
        // Holds only inside this block, so the checks below run without the limit.
        const TFileSizeLimit full;
        EXPECT_FALSE(WriteWholeFile(PathOf("new"), "4711\r\n"));
        EXPECT_FALSE(WriteWholeFile(PathOf("file"), "4711\r\n"));
    }
    EXPECT_FALSE(fs::exists(dir_ / "new"));
    // The file that existed before is gone as well: after a failed write neither its old content
    // nor a part of the new one is left.
    EXPECT_FALSE(fs::exists(dir_ / "file"));
}

} // namespace
