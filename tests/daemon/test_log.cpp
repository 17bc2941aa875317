/*
 * Tests the log from pure line formatting up to the file on disk, and the debug trace beside it.
 * The fixture supplies a simulated clock standing at 20 March, 10:00, and a log reached through
 * daemon_.Log.LogFile; the tests set the clock, write lines and read the file back byte for byte.
 * Where the constructor's result or another path matters, a test builds its own TLogfile. A log
 * that cannot be written has no place in its own file for a complaint, so the failure tests count
 * lines on the screen instead.
 */
#include "DaemonFixture.h"

#include "UDaemon.h"
#include "Uerror.h"
#include "Ulog.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class LogFileTest : public DaemonFixture {
protected:
    // How many lines of the screen begin with the text.
    long Shown(const std::string& text) const
    {
        const auto lines = ScreenLines();
        // rfind with start position 0 can match at index 0 alone, so this is a prefix test and
        // callers may leave off the end of a message.
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
    }
};

TEST_F(LogFileTest, LineHasKindDayMonthTimeTagTextAndCrLf)
{
    clock_.Set(EncodeDate(2024, 12, 31) + EncodeTime(23, 7, 45));
    daemon_.Log.LogFile->lWrite('!', "cannot create pid file!");
    // The second moment has one digit in day, hour, minute and second, so it shows the zero
    // padding: 07 Mar 09:05:03. It also lies before the first, yet its line follows, since lines
    // stand in the order of the calls.
    clock_.Set(EncodeDate(2024, 3, 7) + EncodeTime(9, 5, 3));
    daemon_.Log.LogFile->lWrite('#', "config read.");
    EXPECT_EQ(ReadFile("velkodar.log"),
        "! 31 Dec 23:07:45 VKD cannot create pid file!\r\n# 07 Mar 09:05:03 VKD config read.\r\n");
}

TEST_F(LogFileTest, LongTextIsCutAtTwoHundredFiftyFive)
{
    // The head "+ 20 Mar 10:00:00 VKD " takes 22 characters, so 255 - 22 = 233 of the 250 x
    // remain. CR LF is added after the cut and makes the file 257 bytes long.
    daemon_.Log.LogFile->lWrite('+', std::string(250, 'x'));
    const std::string content = ReadFile("velkodar.log");
    ASSERT_EQ(content.size(), 255u + 2);
    EXPECT_EQ(content.substr(0, 22), "+ 20 Mar 10:00:00 VKD ");
    EXPECT_EQ(content.substr(255), "\r\n");
}

TEST_F(LogFileTest, TagIsCutToThreeCharacters)
{
    // Starts as the opposite of the expected result, so a constructor that never set it would fail
    // the test.
    bool ok = false;
    TLogfile log(PathOf("other.log"), "VKDX", ok);
    EXPECT_TRUE(ok);
    log.lWrite('=', "");
    EXPECT_EQ(ReadFile("other.log"), "= 20 Mar 10:00:00 VKD \r\n");
}

TEST_F(LogFileTest, DeletedFileIsCreatedAgainAndExistingOneGrows)
{
    daemon_.Log.LogFile->lWrite('+', "one");
    // The line "one" goes with the file. A log that kept its descriptor open would now write into
    // the unlinked file, so the next line has to open the file by its name again.
    std::filesystem::remove(PathOf("velkodar.log"));
    daemon_.Log.LogFile->lWrite('+', "two");
    daemon_.Log.LogFile->lWrite('+', "three");
    EXPECT_EQ(LogTexts(), (std::vector<std::string> { "two", "three" }));
}

TEST_F(LogFileTest, UnwritableLogDropsLinesSilently)
{
    // A directory in place of the file: no one, not even root, can append to it.
    std::filesystem::create_directory(PathOf("dir.log"));
    bool ok = true;
    TLogfile log(PathOf("dir.log"), "VKD", ok);
    EXPECT_FALSE(ok);
    EXPECT_NO_THROW(log.lWrite('+', "lost"));
}

TEST_F(LogFileTest, ReadOnlyFileIsNeverReplaced)
{
    WriteFile("ro.log", "old\r\n");
    // Write permission on the directory would let the ordinary user delete the file and create a
    // new one. The old content therefore survives only if the log does not try that way out.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    std::filesystem::permissions(PathOf("ro.log"),
        std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    // Root may write any file: the log is tried by an ordinary user in a child process.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        // The group has to go first: once the user id is given up, the process may no longer
        // change its group. When the tests do not run as root, the child keeps its user, whom the
        // file's mode already stops from writing.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(3);
        // A failed expectation in the child would not reach the parent, so the exit code carries
        // the result: 0 refused quietly, 1 reported as usable, 2 lWrite threw, 3 the user could
        // not be changed. _exit skips the exit handlers and buffers copied from the parent.
        bool ok = true;
        TLogfile log(PathOf("ro.log"), "VKD", ok);
        try {
            log.lWrite('+', "lost");
        } catch (...) {
            _exit(2);
        }
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile("ro.log"), "old\r\n");
}

TEST_F(LogFileTest, ManyThreadsNeverMixALine)
{
    // Being constexpr, lines can be read in the lambda without a capture. The thread count must
    // stay at ten or below, because the check reads the number from a single digit.
    constexpr int threads = 8, lines = 200;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([this, t] {
            const std::string text = "thread " + std::to_string(t) + " " + std::string(100, char('a' + t));
            for (int i = 0; i < lines; ++i)
                daemon_.Log.LogFile->lWrite('+', text);
        });
    for (auto& th : pool)
        th.join();
    const auto texts = LogTexts();
    ASSERT_EQ(texts.size(), static_cast<size_t>(threads * lines));
    for (const auto& text : texts) {
        ASSERT_GT(text.size(), 9u);
        // "thread " is seven characters long, so index 7 holds the digit. From it the whole line
        // is built again: thread 3 must have written a hundred d, and a piece of another thread's
        // line would differ.
        const int t = text[7] - '0';
        EXPECT_EQ(text, "thread " + std::to_string(t) + " " + std::string(100, char('a' + t)));
    }
}

TEST(LogLine, KindStampTagAndTextCutAtTwoHundredFiftyFive)
{
    struct TCase {
        char Kind;
        TLogStamp Stamp;
        std::string Tag;
        std::string Text;
        std::string Line;
    };
    const TLogStamp stamp { 20, 3, 10, 0, 0 };
    const std::string head = "+ 20 Mar 10:00:00 VKD ";
    // With a head of 22 characters this is 233 x, which fills the line to exactly 255. One
    // character more is the first that must be dropped.
    const std::string fits(255 - head.size(), 'x');
    const std::vector<TCase> cases = {
        { '!', { 31, 12, 23, 7, 45 }, "VKD", "cannot create pid file!",
            "! 31 Dec 23:07:45 VKD cannot create pid file!" },
        { '#', { 7, 3, 9, 5, 3 }, "VKD", "", "# 07 Mar 09:05:03 VKD " },
        { '=', { 1, 13, 0, 0, 0 }, "AB", "x", "= 01 ??? 00:00:00 AB x" },
        { '+', stamp, "VKD", fits, head + fits },
        { '+', stamp, "VKD", fits + "y", head + fits },
        { '+', stamp, "VKD", std::string(1000, 'y'), head + std::string(fits.size(), 'y') },
        { '+', stamp, "VKD", std::string("a\0b", 3), head + std::string("a\0b", 3) },
        { '+', stamp, std::string(300, 'T'), "lost", "+ 20 Mar 10:00:00 " + std::string(255 - 18, 'T') },
    };
    for (const auto& c : cases) {
        const TLogLine line(c.Kind, c.Stamp, c.Tag, c.Text);
        EXPECT_EQ(line.Text(), c.Line) << c.Tag << " " << c.Text;
        EXPECT_EQ(line.WithLineEnd(), c.Line + "\r\n") << c.Tag << " " << c.Text;
    }
}

TEST(LogLine, StampOfOneMoment)
{
    // 23:07:45 is 83265/86400 of a day, which a binary fraction cannot hold exactly. Simply
    // cutting off the fraction could show second 44.
    const TLogStamp stamp = LogStampOf(EncodeDate(2024, 12, 31) + EncodeTime(23, 7, 45));
    EXPECT_EQ(stamp.Day, 31);
    EXPECT_EQ(stamp.Month, 12);
    EXPECT_EQ(stamp.Hour, 23);
    EXPECT_EQ(stamp.Minute, 7);
    EXPECT_EQ(stamp.Second, 45);
}

TEST(MonthNames, ThreeLetters)
{
    const char* names[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(MonthName(m), names[m - 1]);
}

class TraceTest : public DaemonFixture { };

TEST_F(TraceTest, TextThenLfThenCr)
{
    const std::string out = TraceOf([] { DebugTrace().StdErr->Write("0123456789"); });
    // The order is LF then CR, the reverse of the log file's line end, and makes 10 + 2 = 12
    // characters.
    EXPECT_EQ(out, std::string("0123456789\n\r"));
    EXPECT_EQ(out.size(), 12u);
}

TEST_F(TraceTest, LevelsIncludeTheLevelsBelow)
{
    struct Case {
        int debugLevel;
        std::string expected;
    };
    const std::vector<Case> cases = { { 0, "" }, { 1, "1\n\r" }, { 2, "1\n\r2\n\r" }, { 3, "1\n\r2\n\r3\n\r" },
        { 9, "1\n\r2\n\r3\n\r" } };
    for (const auto& c : cases) {
        DebugTrace().DebugLevel = c.debugLevel;
        const std::string out = TraceOf([] {
            Trace(1, "1");
            Trace(2, "2");
            Trace(3, "3");
        });
        EXPECT_EQ(out, c.expected) << c.debugLevel;
    }
    // The level belongs to the shared trace object and would otherwise stay at 9 for later tests.
    DebugTrace().DebugLevel = 0;
}

// A full disk: /dev/full takes the open and fails every write with ENOSPC.
TEST_F(LogFileTest, FailingWritesAreToldOnceAndAgainWhenWritingWorks)
{
    // The link lets the test swap the device for an ordinary file and back by changing the name
    // alone.
    std::filesystem::create_symlink("/dev/full", PathOf("full.log"));
    bool ok = false;
    TLogfile log(PathOf("full.log"), "VKD", ok);
    EXPECT_TRUE(ok);
    for (const char* text : { "one", "two", "three" })
        EXPECT_NO_THROW(log.lWrite('+', text));
    const std::string failing = "cannot write log file " + PathOf("full.log") + ": No space";
    EXPECT_EQ(Shown(failing), 1);
    // With the link gone, "four" creates an ordinary file and is the first success after the
    // failures, so it brings the message; "five" adds none.
    std::filesystem::remove(PathOf("full.log"));
    log.lWrite('+', "four");
    log.lWrite('+', "five");
    const std::string again = "log file " + PathOf("full.log") + " is";
    EXPECT_EQ(Shown(again), 1);
    EXPECT_NE(ReadFile("full.log").find(" VKD four\r\n"), std::string::npos);
    std::filesystem::remove(PathOf("full.log"));
    std::filesystem::create_symlink("/dev/full", PathOf("full.log"));
    log.lWrite('+', "six");
    // The first message is still on the screen, so a second run of failures brings the count to 2.
    EXPECT_EQ(Shown(failing), 2) << "a new run of failures";
}

TEST_F(TraceTest, FailingWritesAreToldOnceAndAgainWhenWritingWorks)
{
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    ASSERT_GE(null, 0);
    // A trace object of its own starts without any earlier failure. The test opened both
    // descriptors and closes them itself; switching Handle stands for a device that fails and then
    // works again.
    TStdErr trace;
    trace.Handle = full;
    trace.Write("one");
    trace.Write("two");
    trace.Handle = null;
    trace.Write("three");
    trace.Write("four");
    const auto lines = ScreenLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "cannot write debug trace: No space left on device."), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "debug trace is written again."), 1);
    close(full);
    close(null);
}

} // namespace
