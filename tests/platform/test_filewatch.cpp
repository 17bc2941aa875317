// Notification of watched files: which changes count, wildcards, directories that come later.
#include "FileWatch.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The helpers are public because the case lambdas reach them through a FileWatchTest reference,
// and a derived test class may not use protected members of its base that way.
class FileWatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GE(watch_.Fd(), 0); }

public:
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    // The temporary stream closes at the end of the statement, so the write is finished on return;
    // an existing file is truncated and written anew.
    void Write(const std::string& name) const { std::ofstream(dir_ / name) << "x"; }
    bool Readable() const
    {
        // The zero timeout makes poll return at once, so only a change already pending on the
        // descriptor counts.
        pollfd one { watch_.Fd(), POLLIN, 0 };
        return poll(&one, 1, 0) > 0;
    }

    // Declared before watch_, so the watch is destroyed first, ahead of the directory it looks at.
    TTempDir dir_ { "vkdwatch" };

protected:
    TFileWatch watch_;
};

struct TChangeCase {
    const char* Label;
    std::function<void(const FileWatchTest&)> Change;
    bool Counts;
};

TEST_F(FileWatchTest, ChangesOfWatchedNamesCountOthersDoNot)
{
    fs::create_directory(dir_ / "sub");
    Write("old.sem");
    // "sub" and "old.sem" are made before this call, so their creation cannot be taken for a
    // change in a later case.
    watch_.Watch({ P("go.sem"), P("*.end"), P("s?b/x.sem"), P("old.sem") });
    const std::vector<TChangeCase> cases = {
        { "file written", [](const FileWatchTest& t) { t.Write("go.sem"); }, true },
        { "wildcard name", [](const FileWatchTest& t) { t.Write("now.end"); }, true },
        { "wildcard directory", [](const FileWatchTest& t) { t.Write("sub/x.sem"); }, true },
        { "directory made", [](const FileWatchTest& t) { fs::create_directory(t.dir_ / "a.end"); }, true },
        { "file moved in",
            [](const FileWatchTest& t) {
                // "tmp" matches none of the patterns, so only the rename to "x.end" can count.
                t.Write("tmp");
                fs::rename(t.dir_ / "tmp", t.dir_ / "x.end");
            },
            true },
        { "existing file touched",
            [](const FileWatchTest& t) { utimensat(AT_FDCWD, t.P("old.sem").c_str(), nullptr, 0); }, true },
        { "other name", [](const FileWatchTest& t) { t.Write("go.sem.bak"); }, false },
        { "hidden file for a wildcard", [](const FileWatchTest& t) { t.Write(".hidden.end"); }, false },
        { "deletion", [](const FileWatchTest& t) { fs::remove(t.dir_ / "old.sem"); }, false },
    };
    // The cases share one watch and one directory and depend on their order: "old.sem" must still
    // exist when it is touched, so its deletion comes last.
    for (const auto& c : cases) {
        c.Change(*this);
        EXPECT_EQ(Readable() && watch_.TakeChange(), c.Counts) << c.Label;
        // This second call also clears the way for the next case, which must begin with nothing
        // pending.
        EXPECT_FALSE(watch_.TakeChange()) << c.Label; // taken
    }
}

TEST_F(FileWatchTest, ADirectoryThatComesLaterIsWatchedAtTheNextCall)
{
    const std::vector<std::string> names = { P("later/go.sem") };
    watch_.Watch(names);
    fs::create_directory(dir_ / "later");
    Write("later/go.sem");
    // "later" did not exist at the last Watch, so neither its creation nor the file written in it
    // is reported.
    EXPECT_FALSE(watch_.TakeChange());
    watch_.Watch(names);
    Write("later/go.sem");
    EXPECT_TRUE(watch_.TakeChange());
    // Gone and back again.
    fs::remove_all(dir_ / "later");
    // The removal of a watched directory with its file is no change either, just like the deletion
    // of a single file.
    EXPECT_FALSE(watch_.TakeChange());
    fs::create_directory(dir_ / "later");
    watch_.Watch(names);
    Write("later/go.sem");
    EXPECT_TRUE(watch_.TakeChange());
}

} // namespace
