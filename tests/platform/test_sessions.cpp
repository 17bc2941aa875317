/*
 * Starts real programs and judges them by what they leave behind. Small shell scripts write their
 * directory, arguments or /proc facts into a temporary directory; the tests start them through
 * TProcessSessions and then poll for those files. A recording script writes under another name and
 * renames the file at the end, so a poll finds it whole or not at all. PATH, the current directory
 * and the signal settings belong to the whole process, so whoever changes them has to put them
 * back before the next test.
 */
#include "Clock.h"
#include "Files.h"
#include "Sessions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Waits up to ten seconds for the condition, in small real pauses.
bool WaitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 3000; ++i) {
        if (condition())
            return true;
        SleepMs(10);
    }
    // One more look after the last pause, so that a condition met during it still counts.
    return condition();
}

// The newline that ends the text makes no extra empty line, while empty lines inside it are kept.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Fields of /proc/<pid>/stat after the command name: state, parent, group, session.
struct TProcFacts {
    char State = '?';
    long Parent = 0;
    long Group = 0;
    long Session = 0;
};

std::optional<TProcFacts> ParseStat(const std::string& stat)
{
    // The command name stands in parentheses and may itself hold blanks and parentheses. Only
    // after the last ')' can the fields be split at blanks; "7 (a) b) S 1 7 7" still gives state S
    // and parent 1.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    TProcFacts facts;
    std::istringstream in(stat.substr(close + 1));
    if (!(in >> facts.State >> facts.Parent >> facts.Group >> facts.Session))
        return std::nullopt;
    return facts;
}

// The children of this process whose state is one of the letters ("Z": zombies; "": any child).
int Children(const std::string& states)
{
    int children = 0;
    std::error_code ec;
    // With the error code, a /proc that can't be opened gives an empty loop and a count of 0
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat;
        // A process may end between the listing and this read; it is then no child to be counted.
        if (!ReadWholeFile("/proc/" + name + "/stat", stat))
            continue;
        const auto facts = ParseStat(stat);
        // A zombie keeps its entry in /proc until it is reaped, so a count with "" reaches 0 only
        // when every child has been collected.
        if (facts && facts->Parent == getpid() && (states.empty() || states.find(facts->State) != std::string::npos))
            ++children;
    }
    return children;
}

// The descriptor that the listing itself uses is counted too. It is there in each count, so two
// results can be compared, but one alone is no exact number.
int OpenDescriptors()
{
    int count = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

class SessionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cwd_ = fs::current_path();
        fs::create_directory(dir_ / "bin");
        fs::create_directory(dir_ / "work");
        const char* path = std::getenv("PATH");
        // Keeps an unset PATH apart from an empty one, so that TearDown can restore either.
        oldPath_ = path ? std::optional<std::string>(path) : std::nullopt;
        // The test's own directory comes first, so its scripts win over system programs of the
        // same name. The old path stays behind it, because the scripts need tools such as cat, mv
        // and readlink.
        setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath_.value_or("/usr/bin:/bin")).c_str(), 1);
    }

    void TearDown() override
    {
        // Looked at before it is put back: starting a program in another directory must not move
        // this process there. Restoring it anyway keeps one failure from spreading to later tests.
        EXPECT_EQ(fs::current_path(), cwd_) << "the current directory changed";
        fs::current_path(cwd_);
        if (oldPath_)
            setenv("PATH", oldPath_->c_str(), 1);
        else
            unsetenv("PATH");
    }

    std::string At(const std::string& relative) const { return (dir_ / relative).string(); }

    // A /bin/sh script of the body, executable unless told otherwise.
    std::string WriteScript(const std::string& relative, const std::string& body, bool executable = true) const
    {
        const std::string path = At(relative);
        EXPECT_TRUE(CreatePrivateFile(path, "#!/bin/sh\n" + body));
        // With 0644 the script exists but can't be run, which is what the lookup tests need.
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

    // A script that writes its current directory and then one "[arg]" line per argument to
    // the file Out (relative to the temporary directory), whole or not at all.
    std::string WriteRecorder(const std::string& relative, const std::string& out) const
    {
        // An absolute path, because the script runs in whatever directory the start under test
        // gave it.
        const std::string target = At(out);
        return WriteScript(relative,
            "{ pwd -P; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" + target + ".tmp' && mv '" + target +
                ".tmp' '" + target + "'\n");
    }

    // A script that writes its /proc stat line, the targets of its standard streams and of
    // every open descriptor to Out.
    std::string WriteFactsScript(const std::string& relative, const std::string& out) const
    {
        // The first line is the stat line, the next three are the standard streams, and all open
        // descriptors follow. $$ remains the script's own pid inside $( ), so the facts are those
        // of the started program and not of a helper. They are gathered before the output is
        // redirected.
        const std::string target = At(out);
        return WriteScript(relative,
            "stat=$(cat /proc/$$/stat)\n"
            "fds=$(for f in /proc/$$/fd/*; do readlink \"$f\"; done)\n"
            "printf '%s\\n' \"$stat\" \"$(readlink /proc/$$/fd/0)\" "
            "\"$(readlink /proc/$$/fd/1)\" \"$(readlink /proc/$$/fd/2)\" \"$fds\" > '" +
                target + ".tmp' && mv '" + target + ".tmp' '" + target + "'\n");
    }

    // The lines a stand-in wrote, once the file is there.
    std::vector<std::string> Recorded(const std::string& out) const
    {
        std::string text;
        // A missing file fails the test but does not stop it, and the result may then be empty.
        // Callers that index into it check the size first or use at().
        EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(At(out), text); })) << out << " never appeared";
        return Lines(text);
    }

    // Declared before sessions_ and so destroyed after it.
    TTempDir dir_ { "vkdsess" };
    TProcessSessions sessions_;
    fs::path cwd_;
    std::optional<std::string> oldPath_;
};

TEST(CommandProcessorTest, RecognisesTheNameInAnyCaseAndDirectory)
{
    // A backslash separates directories just as a slash does, and the whole last part has to
    // match. "cmd.exe/" therefore fails, since nothing follows its last separator.
    for (const std::string name : { "cmd.exe", "CMD.EXE", "Cmd.Exe", "/usr/local/bin/cmd.exe", "c:\\os2\\cmd.exe" })
        EXPECT_TRUE(IsCommandProcessor(name)) << name;
    for (const std::string name : { "cmd", "xcmd.exe", "cmd.exe.bak", "", "cmd.exe/" })
        EXPECT_FALSE(IsCommandProcessor(name)) << name;
}

using TWords = std::vector<std::string>;

// --- starting programs ----------------------------------------------------------------------

TEST_F(SessionsTest, StartsTheProgramInItsDirectoryWithTheSplitArguments)
{
    WriteRecorder("work/rec", "out");
    // Quotes hold "two three" together as one argument, and the empty pair still makes an
    // argument, recorded as "[]".
    const auto result = sessions_.StartProcessSession(At("work"), "rec", "one 'two three' \"\"", true);
    ASSERT_EQ(result.Code, 0) << result.Message;
    EXPECT_EQ(Recorded("out"), (TWords { At("work"), "[one]", "[two three]", "[]" }));
}

TEST_F(SessionsTest, LooksInTheDirectoryBeforeThePath)
{
    WriteRecorder("work/tool", "from-dir");
    WriteRecorder("bin/tool", "from-path");
    ASSERT_EQ(sessions_.StartProcessSession(At("work"), "tool", "", true).Code, 0);
    // Waits until the right script has run. Looking for the other file straight after the start
    // would prove little, as neither script might have got that far.
    Recorded("from-dir");
    EXPECT_FALSE(FileExists(At("from-path")));
}

TEST_F(SessionsTest, FindsTheProgramAlongThePathAndStillRunsInTheDirectory)
{
    WriteRecorder("bin/tool", "out");
    // A file of the right name that can't be executed must be passed over, so that the search goes
    // on along the PATH.
    WriteScript("work/tool", "exit 0\n", false);
    ASSERT_EQ(sessions_.StartProcessSession(At("work"), "tool", "x", true).Code, 0);
    EXPECT_EQ(Recorded("out"), (TWords { At("work"), "[x]" }));
}

TEST_F(SessionsTest, EmptyDirectoryMeansTheCurrentOne)
{
    WriteRecorder("work/rec", "out");
    fs::current_path(At("work"));
    const auto result = sessions_.StartProcessSession("", "rec", "", false);
    // Put back straight after the start and before any check can leave the test. The program must
    // already have its directory by then and not pick it up later.
    fs::current_path(cwd_);
    ASSERT_EQ(result.Code, 0);
    EXPECT_EQ(Recorded("out"), TWords { At("work") });
}

TEST_F(SessionsTest, ReportsStartFailures)
{
    WriteScript("work/plain", "exit 0\n", false);
    // A regular file, used below where a directory is expected.
    WriteScript("afile", "exit 0\n");
    struct TCase {
        std::string Dir, Program, Parameters;
        int Code;
    };
    // A file that can't be executed counts as not found. A bad directory is reported as such even
    // though "rec" does not exist either. An empty program, a quote left open and a detach without
    // a program are bad commands, and the quote is also checked in what follows detach.
    const std::vector<TCase> cases = {
        { At("work"), "missing", "", kErrFileNotFound },
        { At("work"), "plain", "", kErrFileNotFound },
        { At("work"), "sub/missing", "", kErrFileNotFound },
        { At("nowhere"), "rec", "", kErrPathNotFound },
        { At("afile"), "rec", "", kErrPathNotFound },
        { At("work"), "", "a b", kErrBadCommand },
        { At("work"), "cmd.exe", "/c detach", kErrBadCommand },
        { At("work"), "cmd.exe", "/c detach missing", kErrFileNotFound },
        { At("bin"), "sh", "-c 'exit 0", kErrBadCommand },
        { At("bin"), "cmd.exe", "/c detach sh 'x", kErrBadCommand },
    };
    for (const auto& c : cases) {
        for (const bool related : { true, false }) {
            SCOPED_TRACE(c.Dir + " " + c.Program + " " + c.Parameters + (related ? " related" : " independent"));
            const auto result = sessions_.StartProcessSession(c.Dir, c.Program, c.Parameters, related);
            EXPECT_EQ(result.Code, c.Code);
            EXPECT_EQ(result.SessionId, 0u);
            // Only a bad command comes with a text; for the other errors the code says it all.
            EXPECT_EQ(result.Message.empty(), c.Code != kErrBadCommand) << result.Message;
        }
    }
}

TEST_F(SessionsTest, RelatedStartIsAChildInASessionOfItsOwnOnNullStreams)
{
    WriteFactsScript("work/facts", "facts");
    // Opened without O_CLOEXEC, so a plain fork and exec would hand it on to the program.
    const int marker = open(At("marker").c_str(), O_WRONLY | O_CREAT, 0600); // inheritable on purpose
    ASSERT_GE(marker, 0);
    const auto result = sessions_.StartProcessSession(At("work"), "facts", "", true);
    ASSERT_EQ(result.Code, 0);
    const auto lines = Recorded("facts");
    // Closed only after the facts are written, so it was open during the whole start.
    close(marker);
    ASSERT_GE(lines.size(), 4u);
    const auto facts = ParseStat(lines[0]);
    ASSERT_TRUE(facts);
    // stol stops at the first character that is no digit, so the stat line "123 (facts) S ..."
    // gives the pid 123.
    const long pid = std::stol(lines[0]);
    EXPECT_EQ(static_cast<long>(result.SessionId), pid);
    EXPECT_EQ(facts->Parent, getpid());
    // Group and session both equal to the pid mean that the program leads a session of its own.
    // That also lets its group be signalled without touching this process.
    EXPECT_EQ(facts->Group, pid);
    EXPECT_EQ(facts->Session, pid);
    EXPECT_EQ(lines[1], "/dev/null");
    EXPECT_EQ(lines[2], "/dev/null");
    EXPECT_EQ(lines[3], "/dev/null");
    // From the fifth line on come all open descriptors, among which the marker must not appear.
    for (size_t i = 4; i < lines.size(); ++i)
        EXPECT_NE(lines[i], At("marker")) << "a descriptor of this process reached the program";
}

TEST_F(SessionsTest, IndependentStartIsNoChildAndGivesNoSessionId)
{
    WriteFactsScript("work/facts", "facts");
    const auto result = sessions_.StartProcessSession(At("work"), "facts", "", false);
    ASSERT_EQ(result.Code, 0);
    // 0 stands for "no session" and is refused by StopSession, so an independent program can't be
    // stopped through this interface.
    EXPECT_EQ(result.SessionId, 0u);
    const auto lines = Recorded("facts");
    ASSERT_GE(lines.size(), 4u);
    const auto facts = ParseStat(lines[0]);
    ASSERT_TRUE(facts);
    EXPECT_NE(facts->Parent, getpid());
    // No child of this process, yet the leader of its own session like a related start.
    EXPECT_EQ(facts->Session, std::stol(lines[0]));
    EXPECT_EQ(lines[1], "/dev/null");
    EXPECT_EQ(lines[3], "/dev/null");
}

TEST_F(SessionsTest, StopSessionTerminatesTheWholeProcessGroup)
{
    // Both loops end by themselves after about 20 seconds, should the stop fail.
    const std::string wait = "i=0; while [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done";
    // The pid is written only once both traps stand, so the stop never comes too early.
    WriteScript("work/long",
        "trap 'echo term > \"" + At("leader-term") + "\"; exit 0' TERM\n( trap 'echo term > \"" + At("child-term") +
            "\"; exit 0' TERM; : > '" + At("child-ready") + "'; " + wait + " ) &\nwhile [ ! -f '" + At("child-ready") +
            "' ]; do sleep 0.01; done\necho $$ > pid.tmp && mv pid.tmp '" + At("pid") + "'\n" + wait + "\n");
    const auto result = sessions_.StartProcessSession(At("work"), "long", "", true);
    ASSERT_EQ(result.Code, 0);
    ASSERT_NE(result.SessionId, 0u);
    // The script writes $$, so this also shows that the id returned is the pid of the program
    // itself and not of a process in between.
    EXPECT_EQ(Recorded("pid"), TWords { std::to_string(result.SessionId) });
    EXPECT_EQ(sessions_.StopSession(result.SessionId), 0);
    // Each process writes its own file from its TERM trap. Both files can appear only if the
    // signal went to the group; one sent to the leader alone would leave "child-term" missing.
    Recorded("leader-term");
    Recorded("child-term");
    // Once its program ended and was reaped the id names no session any more.
    EXPECT_TRUE(WaitUntil([&] { return sessions_.StopSession(result.SessionId) == ESRCH; }));
}

TEST_F(SessionsTest, StopSessionRefusesIdsThatNameNoSessionOfOurs)
{
    // None of these may be passed on to kill. A signal to group 0 would hit this process's own
    // group, and 1 with its sign turned would mean every process it may signal.
    for (const std::uint32_t id :
        { 0u, 1u, static_cast<std::uint32_t>(getpid()), static_cast<std::uint32_t>(getpgrp()) })
        EXPECT_EQ(sessions_.StopSession(id), ESRCH) << id;
}

// --- the command processor ------------------------------------------------------------------

TEST_F(SessionsTest, CommandProcessorRunsTheRestWithTheShell)
{
    // The blanks after /C are skipped, and the rest goes to the shell as it stands, since quotes,
    // redirection and && are the shell's work. printf repeats its format for each argument, so "a
    // b" and c give "a b|c|".
    const auto result = sessions_.StartProcessSession(
        At("work"), "CMD.EXE", "/C   printf '%s|' \"a b\" c > out.tmp && mv out.tmp out", true);
    ASSERT_EQ(result.Code, 0);
    ASSERT_NE(result.SessionId, 0u);
    EXPECT_EQ(Recorded("work/out"), TWords { "a b|c|" });
}

TEST_F(SessionsTest, CommandProcessorWithoutSlashCGetsTheWordsAsArguments)
{
    const std::string rec = WriteRecorder("work/rec", "out");
    // Without /C the words are not read as a command line: the first is a script for the shell to
    // run and the others are its arguments, split by the same quoting rules.
    const auto result = sessions_.RunAndWait("cmd.exe", rec + " 'x y' z", false);
    ASSERT_EQ(result.Code, 0);
    EXPECT_EQ(result.ExitCode, 0);
    // RunAndWait takes no directory, so the script ran in the current one.
    EXPECT_EQ(Recorded("out"), (TWords { cwd_.string(), "[x y]", "[z]" }));
}

TEST_F(SessionsTest, DetachStartsTheProgramDetachedAndReturnsAtOnce)
{
    WriteRecorder("work/rec", "out");
    WriteFactsScript("bin/facts", "facts");
    const auto result = sessions_.StartProcessSession(At("work"), "cmd.exe", "/c detach rec 'x y' z", true);
    ASSERT_EQ(result.Code, 0);
    // A related start was asked for, but detach overrides it, so there is no session to stop.
    EXPECT_EQ(result.SessionId, 0u);
    EXPECT_EQ(Recorded("out"), (TWords { At("work"), "[x y]", "[z]" }));

    // The word is recognised in capitals as well, and this program is found along the PATH and not
    // in the directory.
    ASSERT_EQ(sessions_.StartProcessSession(At("work"), "cmd.exe", "/C DETACH facts", true).Code, 0);
    // at() throws when nothing was recorded, where [] would read past the end of an empty vector.
    const auto facts = ParseStat(Recorded("facts").at(0));
    ASSERT_TRUE(facts);
    EXPECT_NE(facts->Parent, getpid());
}

TEST_F(SessionsTest, DetachMustBeAWordOfItsOwn)
{
    const auto result = sessions_.RunAndWait("cmd.exe", "/c detachrec", false);
    ASSERT_EQ(result.Code, 0);
    // 127 is the shell's exit code for a command it can't find, so the text reached the shell
    // whole and was not split into "detach" and "rec".
    EXPECT_EQ(result.ExitCode, 127) << "the shell should have looked for a command named detachrec";
}

// --- running a program to its end -----------------------------------------------------------

// Whatever this process ignores or blocks, a started program begins with neither (the C
// library's own signals 32 and 33 included).
TEST_F(SessionsTest, EveryStartGivesTheProgramDefaultSignalsAndAnEmptyMask)
{
    const std::string target = At("signals");
    WriteScript("work/signals",
        "grep -E '^Sig(Ign|Blk):' /proc/self/status > '" + target + ".tmp' && mv '" + target + ".tmp' '" + target +
            "'\n");
    struct sigaction ignore { };
    struct sigaction old { };
    ignore.sa_handler = SIG_IGN;
    // An ignored signal stays ignored across exec, and so does a blocked one. Unless each start
    // resets both, the program would inherit what is set here.
    sigaction(SIGUSR1, &ignore, &old);
    sigset_t blocked;
    sigset_t oldMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    // The mask belongs to the thread, and a new process takes it over from the thread that creates
    // it, so it is set in the thread that makes the starts.
    pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);
    const std::vector<std::pair<const char*, std::function<void()>>> starts = {
        { "related", [&] { EXPECT_EQ(sessions_.StartProcessSession(At("work"), "signals", "", true).Code, 0); } },
        { "independent", [&] { EXPECT_EQ(sessions_.StartProcessSession(At("work"), "signals", "", false).Code, 0); } },
        { "run and wait", [&] { EXPECT_EQ(sessions_.RunAndWait(At("work/signals"), "", false).Code, 0); } },
    };
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        // Without this the later rounds would find the file of the round before and compare old
        // facts.
        fs::remove(target);
        start();
        EXPECT_EQ(Recorded("signals"),
            (std::vector<std::string> { "SigBlk:\t0000000000000000", "SigIgn:\t0000000000000000" }));
    }
    // The checks above are EXPECT and not ASSERT, so a failure still comes by here and the later
    // tests get back the old mask and the old action.
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGUSR1, &old, nullptr);
}

TEST_F(SessionsTest, RunAndWaitReturnsTheExitCode)
{
    const std::string exits = WriteScript("bin/exits", "exit \"$1\"\n");
    WriteScript("bin/killself", "kill -TERM $$\n");
    struct TCase {
        std::string Program, Parameters;
        int Code, ExitCode;
    };
    // A program ended by a signal reports 128 plus its number, so TERM, 15, gives 143. When
    // nothing was started the exit code is -1. A missing directory in the program's path counts as
    // file not found here, as RunAndWait has no directory to complain about.
    const std::vector<TCase> cases = {
        { "exits", "0", 0, 0 },
        { exits, "3", 0, 3 },
        { "killself", "", 0, 128 + SIGTERM },
        { "cmd.exe", "/c exit 4", 0, 4 },
        { "cmd.exe", "/C exits 5", 0, 5 },
        { "missing", "", kErrFileNotFound, -1 },
        { At("nowhere/exits"), "", kErrFileNotFound, -1 },
        { "exits", "'0", kErrBadCommand, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program + " " + c.Parameters);
        const auto result = sessions_.RunAndWait(c.Program, c.Parameters, false);
        EXPECT_EQ(result.Code, c.Code);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        // Both must be 0: a program that was started but ended with 3 did not succeed.
        EXPECT_EQ(result.Succeeded(), c.Code == 0 && c.ExitCode == 0);
    }
}

TEST_F(SessionsTest, RunAndWaitInTheForegroundKeepsTheStreamsAndTheSessionInAGroupOfItsOwn)
{
    const std::string facts = WriteFactsScript("bin/facts", "facts");
    const auto result = sessions_.RunAndWait("facts", "", true);
    ASSERT_EQ(result.Code, 0);
    EXPECT_EQ(result.ExitCode, 0);
    const auto lines = Recorded("facts");
    ASSERT_GE(lines.size(), 4u);
    const auto parsed = ParseStat(lines[0]);
    ASSERT_TRUE(parsed);
    // Staying in this session keeps the program on the same terminal, which a session of its own
    // would take away.
    EXPECT_EQ(parsed->Session, getsid(0));
    EXPECT_EQ(parsed->Group, std::stol(lines[0])); // its own process group, to be ended as a whole
    for (int fd = 0; fd <= 2; ++fd) {
        std::error_code ec;
        const auto own = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        EXPECT_EQ(lines[1 + fd], own.string()) << "stream " << fd;
    }
}

// --- desktop objects ------------------------------------------------------------------------

TEST_F(SessionsTest, OpensExistingFilesAndDirectoriesOnly)
{
    // The program that opens objects is given to the constructor; the recorder in its place shows
    // what it was called with.
    TProcessSessions desktop(WriteRecorder("bin/opener", "opened"));
    WriteScript("work/notes.txt", "");
    struct TCase {
        std::string Id;
        bool Opens;
    };
    // An id opens only if it names something that exists. The last case puts brackets round an
    // existing directory, and they are not stripped to find it.
    const std::vector<TCase> cases = {
        { At("work/notes.txt"), true },
        { At("work"), true },
        { "<WP_DESKTOP>", false },
        { At("work/missing"), false },
        { "", false },
        { "<" + At("work") + ">", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        // A record left by the case before would pass for a call in this one.
        fs::remove(At("opened"));
        ASSERT_EQ(desktop.OpenDesktopObject(c.Id), c.Opens);
        if (c.Opens)
            EXPECT_EQ(Recorded("opened"), (TWords { cwd_.string(), "[" + c.Id + "]" }));
        else
            EXPECT_FALSE(FileExists(At("opened")));
    }
}

TEST_F(SessionsTest, AnIdInAngleBracketsNamesNoObjectEvenWhenSuchAFileExists)
{
    TProcessSessions desktop(WriteRecorder("bin/opener", "opened"));
    // The file exists under exactly this name in what becomes the current directory, so only the
    // brackets can be the reason for the refusal.
    WriteScript("work/<WP_DESKTOP>", "");
    fs::current_path(At("work"));
    const bool opened = desktop.OpenDesktopObject("<WP_DESKTOP>");
    // Put back before the check, and because TearDown treats a changed directory as a failure.
    fs::current_path(cwd_);
    EXPECT_FALSE(opened);
}

TEST_F(SessionsTest, OpeningFailsWhenTheOpenerIsMissing)
{
    // The object itself exists here, so the false result comes from the program that could not be
    // started.
    TProcessSessions desktop(At("bin/no-opener"));
    EXPECT_FALSE(desktop.OpenDesktopObject(At("work")));
}

// --- every child reaped, no descriptor kept -------------------------------------------------

TEST_F(SessionsTest, ManyStartsLeaveNoZombieAndNoDescriptor)
{
    // One start first, so the reaper's own descriptor already exists; the count is taken once that
    // child is reaped, when the reaper no longer holds its pidfd.
    ASSERT_EQ(sessions_.StartProcessSession("", "true", "", true).Code, 0);
    ASSERT_TRUE(WaitUntil([] { return Children("") == 0; }));
    const int descriptors = OpenDescriptors();

    constexpr int kThreads = 8;
    constexpr int kStartsPerThread = 125;
    // Counted from all threads at once, hence atomic. The checks are made after the join and not
    // inside the threads.
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kStartsPerThread; ++i) {
                // Adding t shifts the cycle from thread to thread, so different kinds of start
                // overlap. Of the four kinds two are related starts, one is independent and one
                // waits for the end.
                const int kind = (t + i) % 4;
                int code = 0;
                if (kind == 0 || kind == 1)
                    code = sessions_.StartProcessSession(At("work"), "true", "", true).Code;
                else if (kind == 2)
                    code = sessions_.StartProcessSession(At("work"), "true", "", false).Code;
                else
                    code = sessions_.RunAndWait("false", "", false).ExitCode == 1 ? 0 : 1;
                // For "false" an exit code of 1 is the good result. It shows that the waiting
                // caller got its own program's code although other children were ending at the
                // same time.
                if (code != 0)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // A program that was started may still be running when its thread has finished, so the count
    // is given time to fall to 0.
    EXPECT_TRUE(WaitUntil([] { return Children("") == 0; })) << Children("") << " children left";
    // Polled as well, since a descriptor held for a child may be closed a little after the child
    // has gone. With 1000 starts behind it, even a rare leak would show in the number.
    EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors() == descriptors; }))
        << OpenDescriptors() << " descriptors open, " << descriptors << " before";
}

} // namespace
