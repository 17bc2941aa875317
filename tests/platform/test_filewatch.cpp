// Notification of watched files: which changes count, wildcards, directories that come later.
#include "FileWatch.h"
#include "NoFreeDescriptor.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The members from watch_ on are public because the functions in the case tables are no members of
// the class and work on the fixture from outside.
class FileWatchTest : public ::testing::Test {
protected:
    // Without a descriptor no change could arrive, and the tests that expect silence would pass
    // for nothing.
    void SetUp() override { ASSERT_GE(watch_.Fd(), 0); }

public:
    TFileWatch watch_;
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name) const { std::ofstream(dir_ / name) << "x"; }
    bool Readable() const
    {
        // A timeout of 0 asks without waiting, so a change must be waiting at the descriptor by
        // the time the file operation has returned.
        pollfd one { watch_.Fd(), POLLIN, 0 };
        return poll(&one, 1, 0) > 0;
    }

    TTempDir dir_ { "vkdwatch" };
};

struct TChangeCase {
    const char* Label;
    std::function<void(const FileWatchTest&)> Change;
    bool Counts;
};

TEST_F(FileWatchTest, ChangesOfWatchedNamesCountOthersDoNot)
{
    // Both exist before the watch begins, so making them is no change that the first case could
    // pick up by mistake.
    fs::create_directory(dir_ / "sub");
    Write("old.sem");
    watch_.Watch({ P("go.sem"), P("*.end"), P("s?b/x.sem"), P("old.sem") });
    // The cases share one watch and one directory and depend on their order: "moved away" needs
    // the go.sem of the first case, and "deletion" removes the old.sem that was touched before.
    const std::vector<TChangeCase> cases = {
        { "file written", [](const FileWatchTest& t) { t.Write("go.sem"); }, true },
        { "wildcard name", [](const FileWatchTest& t) { t.Write("now.end"); }, true },
        { "wildcard directory", [](const FileWatchTest& t) { t.Write("sub/x.sem"); }, true },
        { "directory made", [](const FileWatchTest& t) { fs::create_directory(t.dir_ / "a.end"); }, true },
        { "file moved in",
            [](const FileWatchTest& t) {
                // "tmp" matches none of the names, so only the rename to x.end can be what counts.
                t.Write("tmp");
                fs::rename(t.dir_ / "tmp", t.dir_ / "x.end");
            },
            true },
        { "existing file touched",
            [](const FileWatchTest& t) { utimensat(AT_FDCWD, t.P("old.sem").c_str(), nullptr, 0); }, true },
        { "other name", [](const FileWatchTest& t) { t.Write("go.sem.bak"); }, false },
        { "hidden file for a wildcard", [](const FileWatchTest& t) { t.Write(".hidden.end"); }, false },
        { "deletion", [](const FileWatchTest& t) { fs::remove(t.dir_ / "old.sem"); }, true },
        { "moved away", [](const FileWatchTest& t) { fs::rename(t.dir_ / "go.sem", t.dir_ / "gone"); }, true },
    };
    for (const auto& c : cases) {
        c.Change(*this);
        // A readable descriptor alone proves nothing, as other names in the same directory may
        // wake it too; TakeChange decides whether a watched name was meant.
        EXPECT_EQ(Readable() && watch_.TakeChange(), c.Counts) << c.Label;
        // One action can raise several events, such as making, writing and closing a file. The
        // call before must have used up all of them.
        EXPECT_FALSE(watch_.TakeChange()) << c.Label; // taken
    }
}

TEST_F(FileWatchTest, AMissingDirectoryIsSeenComingAndWatchedAtTheNextCall)
{
    const std::vector<std::string> names = { P("later/go.sem") };
    watch_.Watch(names);
    EXPECT_TRUE(watch_.Complete()); // its parent tells when it comes
    fs::create_directory(dir_ / "later");
    EXPECT_TRUE(Readable() && watch_.TakeChange());
    // Seeing the directory come does not yet watch what is inside it. This call moves the watch
    // from waiting for "later" to go.sem itself.
    watch_.Watch(names);
    Write("later/go.sem");
    EXPECT_TRUE(watch_.TakeChange());
    // Gone and back again.
    fs::remove_all(dir_ / "later");
    EXPECT_TRUE(watch_.TakeChange());
    fs::create_directory(dir_ / "later");
    // The new directory has the old name but is another one, so the names have to be given again
    // before a file in it is noticed.
    watch_.Watch(names);
    Write("later/go.sem");
    EXPECT_TRUE(watch_.TakeChange());
}

// A watched directory renamed away and made again, or a new one that a wildcard directory part
// matches: the change is told, and the next call watches the new directory.
struct TDirectoryCase {
    const char* Label;
    const char* Name; // relative to the test directory
    std::function<void(const FileWatchTest&)> Change;
    const char* NewFile; // made in the new directory
};

// Each case runs the same course: watch, change the directories, see the change told, watch again,
// then make a file that only a watch on the new directory can notice.
TEST_F(FileWatchTest, DirectoriesThatGoOrComeAreWatchedAgain)
{
    const std::vector<TDirectoryCase> cases = {
        { "renamed away and made again", "semdir/go.sem",
            [](const FileWatchTest& t) {
                fs::rename(t.dir_ / "semdir", t.dir_ / "semdir.old");
                fs::create_directory(t.dir_ / "semdir");
            },
            "semdir/go.sem" },
        { "deleted and made again", "semdir/go.sem",
            [](const FileWatchTest& t) {
                fs::remove_all(t.dir_ / "semdir");
                fs::create_directory(t.dir_ / "semdir");
            },
            "semdir/go.sem" },
        { "a new match of a wildcard directory", "s*/go.sem",
            [](const FileWatchTest& t) { fs::create_directory(t.dir_ / "second"); }, "second/go.sem" },
        { "a new match two levels down", "d*/sub/go.sem",
            [](const FileWatchTest& t) { fs::create_directories(t.dir_ / "deep" / "sub"); }, "deep/sub/go.sem" },
        { "moved in under a wildcard", "s*/go.sem",
            [](const FileWatchTest& t) {
                // Made under a name that "s*" does not match and then renamed, so the directory
                // arrives by a move and not by being created.
                fs::create_directory(t.dir_ / "elsewhere");
                fs::rename(t.dir_ / "elsewhere", t.dir_ / "sother");
            },
            "sother/go.sem" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // Left behind by the first case. It would match "s*" in the later ones and be in the way
        // of another rename.
        fs::remove_all(dir_ / "semdir.old");
        fs::create_directories(dir_ / "semdir");
        fs::create_directories(dir_ / "dir1" / "sub");
        TFileWatch watch;
        const std::vector<std::string> names = { P(c.Name) };
        watch.Watch(names);
        EXPECT_TRUE(watch.Complete());
        c.Change(*this);
        EXPECT_TRUE(watch.TakeChange());
        watch.Watch(names);
        // Watching again must not report the change a second time or take the directories found
        // for a new one.
        EXPECT_FALSE(watch.TakeChange());
        Write(c.NewFile);
        EXPECT_TRUE(watch.TakeChange());
        // Removed so that the directory a later case makes is really new. These are the names the
        // cases create, "elsewhere" included in case its rename failed.
        for (const char* made : { "second", "deep", "sother", "elsewhere" })
            fs::remove_all(dir_ / made);
    }
}

TEST_F(FileWatchTest, ADirectoryRenamedAwayIsAwaitedUntilItIsMadeAgain)
{
    fs::create_directory(dir_ / "semdir");
    const std::vector<std::string> names = { P("semdir/go.sem") };
    watch_.Watch(names);
    fs::rename(dir_ / "semdir", dir_ / "semdir.old");
    EXPECT_TRUE(watch_.TakeChange());
    watch_.Watch(names); // before it is made again
    EXPECT_TRUE(watch_.Complete());
    // A watch stays with a directory when it is renamed. Unless the second call gave it up, this
    // file would be reported although its path is not a watched one.
    Write("semdir.old/go.sem"); // the old one is no longer watched
    EXPECT_FALSE(watch_.TakeChange());
    fs::create_directory(dir_ / "semdir");
    EXPECT_TRUE(watch_.TakeChange());
    watch_.Watch(names);
    Write("semdir/go.sem");
    EXPECT_TRUE(watch_.TakeChange());
}

TEST_F(FileWatchTest, WithoutAnyNotificationToBeHadItSaysSo)
{
    // The descriptors are used up only while the lambda runs. The watch is built under that
    // shortage, and the checks after it run with descriptors free again.
    const auto watch = [] {
        const TNoFreeDescriptor none;
        return std::make_unique<TFileWatch>();
    }();
    EXPECT_TRUE(watch->Exhausted());
    EXPECT_EQ(watch->Fd(), -1);
    watch->Watch({ P("go.sem") });
    EXPECT_FALSE(watch->Complete());
    // The fixture's watch was made before the shortage and must not be touched by it.
    EXPECT_FALSE(watch_.Exhausted());
}

} // namespace
