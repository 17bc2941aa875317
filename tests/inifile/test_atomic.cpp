// The write-back replaces the file whole or not at all, and keeps its permission bits.
#include "IniFiles.h"
#include "support_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Puts a known file into a temporary directory, lets TAsciiIniFile write it back, and then
// compares the bytes, the permission bits and the names left in the directory. Write-backs meant
// to fail or be killed run in forked children, so a lowered limit, a changed user or a kill never
// reaches the test process. The write-back drops the comment line of this old text and adds blank
// lines, so old and rewritten content always differ.
const std::string kOld = "; old content\r\n[s]\r\nk=1\r\n";

// Writes the value back in a child process prepared by the setup, and returns the child's exit
// code: 0 when Destroy raised EInOutError.
template <typename TSetup> int WriteBackInChild(const std::string& path, const std::string& value, TSetup setup)
{
    // The exit code tells the outcomes apart: 1 when Destroy returned normally, 2 for another
    // exception, 4 when a setup gave up. A failed fork or a child ended by a signal gives -1, so
    // only a raised EInOutError yields 0.
    const pid_t pid = fork();
    if (pid == 0) {
        setup();
        int code = 3;
        try {
            TAsciiIniFile ini(path);
            ini.WriteString("s", "k", value);
            ini.Destroy();
            code = 1;
        } catch (const EInOutError&) {
            code = 0;
        } catch (...) {
            code = 2;
        }
        // _exit skips the exit handlers and buffered output copied from the parent, and keeps the
        // child from returning into the test, where it would remove the parent's directory.
        _exit(code);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A long value in a child whose file size limit is far below it.
int WriteBackUnderSizeLimit(const std::string& path)
{
    return WriteBackInChild(path, std::string(4000, 'x'), [] {
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write past
        // 64 bytes fails with an error that the write-back can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 64, 64 };
        setrlimit(RLIMIT_FSIZE, &limit);
    });
}

// As an ordinary user: root may write any file.
int WriteBackAsOrdinaryUser(const std::string& path)
{
    return WriteBackInChild(path, "2", [] {
        constexpr uid_t kNobody = 65534;
        // The group goes first, because after setuid the process may no longer change it. When the
        // tests do not run as root, the child keeps its user.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(4);
    });
}

TEST(AtomicWriteBack, FailingWriteLeavesTheOldFileWhole)
{
    TTempDir dir;
    const std::string path = dir.File("velkodar.cfg");
    WriteBytes(path, kOld);
    EXPECT_EQ(WriteBackUnderSizeLimit(path), 0);
    EXPECT_EQ(ReadBytes(path), kOld);
    // The single name shows that the half-written temporary file was removed too.
    EXPECT_EQ(dir.Names(), std::vector<std::string> { "velkodar.cfg" });
}

// The directory lets anyone replace the file, but the file itself is read-only.
TEST(AtomicWriteBack, ReadOnlyFileIsNotReplaced)
{
    TTempDir dir;
    // Renaming over a file needs write permission on the directory only, so with the directory
    // open to all, the refusal has to come from the mode of the file itself.
    fs::permissions(dir.Path(), fs::perms::all);
    const std::string path = dir.File("velkodar.cfg");
    WriteBytes(path, kOld);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(WriteBackAsOrdinaryUser(path), 0);
    EXPECT_EQ(ReadBytes(path), kOld);
    EXPECT_EQ(dir.Names(), std::vector<std::string> { "velkodar.cfg" });
}

TEST(AtomicWriteBack, SuccessfulWriteLeavesNoTemporaryFile)
{
    TTempDir dir;
    const std::string path = dir.File("velkodar.cfg");
    WriteBytes(path, kOld);
    TAsciiIniFile ini(path);
    ini.WriteString("s", "k", "2");
    ini.Destroy();
    EXPECT_EQ(ReadBytes(path), "[s]\r\n\r\nk=2\r\n\r\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string> { "velkodar.cfg" });
}

TEST(AtomicWriteBack, AWriterKilledAnywhereLeavesAWholeFileAndTheNextWriteRemovesItsTemporary)
{
    TTempDir dir;
    const std::string path = dir.File("velkodar.cfg");
    const std::string value(256 * 1024, 'v');
    TAsciiIniFile written("");
    written.WriteString("s", "k", value);
    const std::string whole = written.Serialize();
    WriteBytes(path, kOld);
    // What a writer killed by an earlier version left; a name of a running process stays.
    const std::string running = path + ".tmp" + std::to_string(getpid()) + "-7";
    // Linux process ids stay below 4194304, so this name belongs to no running process and has to
    // be gone at the end.
    WriteBytes(path + ".tmp999999999-3", "stale");
    WriteBytes(running, "in progress");
    WriteBytes(path + ".tmp12x-3", "no name of the pattern");
    for (int round = 0; round < 200; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child writes over and over until it is killed, so the kill can land at any stage
            // of a write-back. Reading cuts the long value at 255 characters a line, but
            // WriteString sets it in full each time, so each finished write gives the same bytes.
            for (;;) {
                TAsciiIniFile ini(path);
                ini.WriteString("s", "k", value);
                ini.Destroy();
            }
        }
        // Waits between 500 and 5499 microseconds: round 0 gives 500, round 1 gives 3419, round 2
        // gives 1338. As 7919 and 5000 share no factor, no delay repeats within the 200 rounds.
        usleep(static_cast<useconds_t>(500 + (round * 7919) % 5000));
        kill(pid, SIGKILL);
        // Until it is reaped, a killed child still holds its process id, and its temporary file
        // would carry the id of an existing process.
        waitpid(pid, nullptr, 0);
        const std::string now = ReadBytes(path);
        ASSERT_TRUE(now == kOld || now == whole) << "round " << round;
    }
    // A kill between naming and renaming may leave a temporary file; the next write-back removes it.
    TAsciiIniFile ini(path);
    ini.WriteString("s", "k", "last");
    ini.Destroy();
    std::vector<std::string> kept = { "velkodar.cfg", fs::path(running).filename().string(), "velkodar.cfg.tmp12x-3" };
    // The place of the running name depends on this process id: .tmp1100-7 sorts before .tmp12x-3,
    // .tmp3500-7 after it.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(dir.Names(), kept);
}

class PermissionTest : public testing::TestWithParam<fs::perms> { };

TEST_P(PermissionTest, WriteBackKeepsTheModeBits)
{
    TTempDir dir;
    const std::string path = dir.File("velkodar.cfg");
    WriteBytes(path, kOld);
    fs::permissions(path, GetParam());
    {
        // No Destroy here: the destructor writes back at the end of the block, so the block must
        // close before the checks.
        TAsciiIniFile ini(path);
        ini.WriteString("s", "k", "2");
    }
    EXPECT_EQ(ReadBytes(path), "[s]\r\n\r\nk=2\r\n\r\n");
    EXPECT_EQ(fs::status(path).permissions(), GetParam());
}

// The modes are 0600, 0640 and 0674. None is the 0644 that a new file gets under the common umask
// 022, so a replacement that did not copy the mode would show.
INSTANTIATE_TEST_SUITE_P(Modes, PermissionTest,
    testing::Values(fs::perms::owner_read | fs::perms::owner_write,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_all | fs::perms::others_read));

TEST(AtomicWriteBack, LinkedFileIsWrittenThroughItsLink)
{
    TTempDir dir;
    fs::create_directory(dir.Path() / "real");
    const std::string target = dir.File("real/velkodar.cfg");
    const std::string link = dir.File("velkodar.cfg");
    WriteBytes(target, kOld);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // The link's relative target is resolved from the link's own directory. A rename onto the
    // link's path would put a plain file in its place and leave the target old.
    fs::create_symlink("real/velkodar.cfg", link);
    {
        TAsciiIniFile ini(link);
        ini.WriteString("s", "k", "2");
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "real/velkodar.cfg");
    EXPECT_EQ(ReadBytes(target), "[s]\r\n\r\nk=2\r\n\r\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(dir.Names(), (std::vector<std::string> { "real", "velkodar.cfg" }));
}

// A file the write-back creates gets what the umask leaves of rw-rw-rw-, as any new file.
class NewFileModeTest : public testing::TestWithParam<mode_t> { };

TEST_P(NewFileModeTest, NewFileFollowsTheUmask)
{
    TTempDir dir;
    const std::string path = dir.File("velkodar.cfg");
    const mode_t saved = umask(GetParam());
    {
        TAsciiIniFile ini(path);
        ini.WriteString("s", "k", "1");
    }
    // The umask belongs to the whole process, so it is restored before the first assertion, which
    // may leave the test early.
    umask(saved);
    struct stat st { };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask removes the file type bits. Umask 022 gives 0644, 077 gives 0600 and 002 gives
    // 0664.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~GetParam());
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFileModeTest, testing::Values(mode_t { 022 }, mode_t { 077 }, mode_t { 002 }));

} // namespace
