// Replacing several files as one batch: all or each file's old bytes, renames in order, nothing
// left behind.
#include "Errors.h"
#include "Files.h"
#include "TempDir.h"
#include "TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class FileBatch : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return dir_.File(name); }
    static void Write(const std::string& path, const std::string& text) { WriteText(path, text); }
    static std::string Read(const std::string& path) { return ReadText(path); }
    // Names in the directory other than the given ones (temporaries left behind).
    std::vector<std::string> Others(const std::vector<std::string>& known) const
    {
        // Expects to stay empty after a commit or an abandoned batch; a name listed here is a file
        // the batch failed to remove or rename.
        std::vector<std::string> others;
        for (const std::string& name : dir_.Names()) {
            if (std::find(known.begin(), known.end(), name) == known.end())
                others.push_back(name);
        }
        return others;
    }
    TTempDir dir_ { "vkd-batch-" };
};

TEST_F(FileBatch, ReplacesEveryFileOnlyAtTheCommit)
{
    Write(File("a"), "old a");
    TAtomicFileBatch batch;
    // Add returns the position in the batch, which Commit later uses to say which file failed.
    EXPECT_EQ(batch.Add(File("a"), "new a"), 0u);
    EXPECT_EQ(batch.Add(File("b"), "new b"), 1u);
    // Up to the commit the old file is untouched and the new name does not exist yet.
    EXPECT_EQ(Read(File("a")), "old a");
    EXPECT_FALSE(fs::exists(File("b")));
    EXPECT_TRUE(batch.Commit().empty());
    EXPECT_EQ(Read(File("a")), "new a");
    EXPECT_EQ(Read(File("b")), "new b");
    EXPECT_TRUE(Others({ "a", "b" }).empty());
    // The same name twice: the later content wins, as with writes one after another.
    batch.Add(File("a"), "first");
    // Renames run in the order of the Add calls, so the last one for a name decides.
    batch.Add(File("a"), "second");
    EXPECT_TRUE(batch.Commit().empty());
    EXPECT_EQ(Read(File("a")), "second");
}

TEST_F(FileBatch, ABatchNotCommittedLeavesTheOldFilesAndNoTemporary)
{
    Write(File("a"), "old a");
    {
        // The inner scope destroys the batch without a commit, and that alone must remove what Add
        // prepared.
        TAtomicFileBatch batch;
        batch.Add(File("a"), "new a");
        batch.Add(File("b"), "new b");
    }
    EXPECT_EQ(Read(File("a")), "old a");
    EXPECT_FALSE(fs::exists(File("b")));
    EXPECT_TRUE(Others({ "a" }).empty());
}

TEST_F(FileBatch, AFileThatFailsKeepsItsOldContentAndTheOthersGoOn)
{
    Write(File("a"), "old a");
    fs::create_directory(File("dir"));
    TAtomicFileBatch batch;
    // A missing directory already fails in Add. The refused file takes no position, so "a" gets 0,
    // "dir" 1 and "c" 2.
    EXPECT_THROW(batch.Add(File("missing/x"), "x"), EInOutError);
    batch.Add(File("a"), "new a");
    // Add accepts this one; only the rename in Commit fails, because a file cannot replace a
    // directory.
    batch.Add(File("dir"), "cannot replace a directory");
    batch.Add(File("c"), "new c");
    const auto failures = batch.Commit();
    ASSERT_EQ(failures.size(), 1u);
    // The failure at position 1 must not stop position 2, which is why "c" is checked below.
    EXPECT_EQ(failures[0].Index, 1u);
    EXPECT_NE(std::string(failures[0].Error.what()).find("cannot replace"), std::string::npos);
    EXPECT_EQ(Read(File("a")), "new a");
    EXPECT_EQ(Read(File("c")), "new c");
    EXPECT_TRUE(fs::is_directory(File("dir")));
    EXPECT_TRUE(Others({ "a", "c", "dir" }).empty());
}

} // namespace
