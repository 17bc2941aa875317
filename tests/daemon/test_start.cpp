// Event starts with real processes: sessions, kills, detached starts, semaphores, log switches.
#include "DaemonFixture.h"

#include "Clock.h"
#include "Sessions.h"
#include "UDaemon.h"
#include "UStart.h"
#include "UVelkoBase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Real waits for real processes, through the platform's clock class.
void RealSleep(int milliseconds)
{
    // Child processes need real time to run, and the fixture's test clock moves without any
    // passing, so this helper must not sleep through clock_.
    static TSystemClock real;
    real.Sleep(milliseconds);
}

// Polls the predicate every 20 ms and returns as soon as it holds. The limit counts the sleeps,
// not the time the predicate takes: the default 10000 allows 500 rounds of 20 ms.
template <typename Pred> bool WaitUntil(Pred pred, int milliseconds = 10000)
{
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (pred())
            return true;
        RealSleep(20);
    }
    // One last check after the final sleep, so a condition met during it still counts. With a
    // limit of 0 this is the only check.
    return pred();
}

bool ProcessExists(std::int32_t pid)
{
    // An ended child keeps its /proc entry until its parent has waited for it, so false for a
    // child means that it has ended and been reaped.
    return pid > 0 && fs::exists("/proc/" + std::to_string(pid));
}

// Children of this process in the zombie state.
int ZombieChildren()
{
    const std::string me = std::to_string(getpid());
    int zombies = 0;
    std::error_code ec;
    // With the error code, a /proc that cannot be opened gives an empty range instead of an
    // exception, and the count is 0.
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        // Skips entries that have no stat file of their own and processes that ended between the
        // listing and this read.
        if (!in || !std::getline(in, stat))
            continue;
        // A stat line reads "pid (name) state ppid ...", and the name may itself hold spaces and
        // parentheses. Splitting after the last ')' turns "12 (a) b) Z 7" into state Z and parent
        // 7.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == me && state == "Z")
            ++zombies;
    }
    return zombies;
}

int OpenDescriptors()
{
    // The count includes the descriptor that the iterator itself uses to list the directory. That
    // is the same in every call, so compare two results rather than rely on one.
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// The event fields that most tests need, in the order used by the brace lists. Other fields are
// set on the event itself after SetEvents.
struct TEventSetup {
    std::string Name {};
    std::string Program {};
    std::string Parameters {};
    std::string Type = "f";
    bool Related = false;
};

// Adds scripts, an event table and log lookups to the daemon fixture. The usual order is
// SetEvents, then changes through Event, then StartAndWait, then WaitForFile for what the program
// leaves behind.
class StartTest : public DaemonFixture {
protected:
    void SetUp() override
    {
        DaemonFixture::SetUp();
        // mark.sh writes all its arguments into the file named by the first one, so the file's
        // content starts with its own path. It shows both that the program ran and what it was
        // given.
        WriteScript("mark.sh", "echo \"$@\" > \"$1\"\n");
    }
    void TearDown() override
    {
        // Start threads log and write session ids into the event table, so they have to end before
        // the base class takes the daemon's surroundings down.
        daemon_.Threads.WaitAll(TThreadKind::Start);
        DaemonFixture::TearDown();
    }

    void WriteScript(const std::string& name, const std::string& body)
    {
        // The body comes without the interpreter line, which is added here. A name with a
        // directory part needs that directory to exist already.
        WriteFile(name, "#!/bin/sh\n" + body);
        fs::permissions(PathOf(name), fs::perms::owner_all);
    }
    // Fills the table with the events, in this order.
    void SetEvents(const std::vector<TEventSetup>& events)
    {
        // Slots count from 1 and slot 0 stays empty, so events[0] lands in table[1]. At most
        // MaxEvents events fit.
        std::array<std::unique_ptr<TEvent>, MaxEvents + 1> table;
        for (size_t i = 0; i < events.size(); ++i) {
            auto e = std::make_unique<TEvent>();
            e->Name = events[i].Name;
            e->Program = events[i].Program;
            e->Parameters = events[i].Parameters;
            e->Type = events[i].Type;
            e->Related = events[i].Related;
            table[i + 1] = std::move(e);
        }
        daemon_.EventTable.Replace(std::move(table), static_cast<int>(events.size()));
    }
    // The reference belongs to the table filled last: SetEvents creates new TEvent objects, so
    // look the event up again after calling it.
    TEvent& Event(const std::string& name) { return daemon_.EventTable.At(daemon_.EventTable.Find(name)); }
    // Starts the event and waits for its start thread.
    void StartAndWait(const std::string& name)
    {
        // RunEvent leaves the start to a thread. After WaitAll the log lines and LastSessID are in
        // place, but the started program may still be running.
        RunEvent(StartsOf(daemon_), Event(name));
        daemon_.Threads.WaitAll(TThreadKind::Start);
    }
    bool Logged(const std::string& text) const
    {
        // Compares whole log texts, so a line that merely contains the text does not count.
        const auto texts = LogTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool WaitForFile(const std::string& name) const
    {
        // The shell creates the output file before echo writes to it, so existence alone could be
        // seen too early. Waiting for a size above 0 avoids reading an empty file.
        return WaitUntil([&] { return fs::exists(PathOf(name)) && fs::file_size(PathOf(name)) > 0; });
    }
};

TEST_F(StartTest, RelatedStartRecordsTheProcessAndAKillEventStopsIt)
{
    // The trap is set before the process id is written, so once pid.txt has content a TERM signal
    // is sure to reach the trap. The short sleeps matter because the shell runs a trap only after
    // the current command ends.
    WriteScript("serve.sh",
        "trap 'echo term > \"$1\"; exit 0' TERM\necho $$ > \"$2\"\n"
        "while :; do sleep 0.05; done\n");
    // A kill event names its target in Program. "backup" finds "Backup", so case is ignored, and
    // the log shows the spelling used by the kill event.
    SetEvents({ { "Backup", PathOf("serve.sh"), PathOf("term.txt") + " " + PathOf("pid.txt"), "f", true },
        { "stopper", "backup", "", "K" } });
    StartAndWait("Backup");
    const std::int32_t id = Event("Backup").LastSessID;
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Logged("Session started. SessionID is " + std::to_string(id) + "."));
    ASSERT_TRUE(WaitForFile("pid.txt"));
    EXPECT_EQ(ReadFile("pid.txt"), std::to_string(id) + "\n");

    // No thread is waited for here: the kill is expected to have been carried out and logged by
    // the time RunEvent returns.
    RunEvent(StartsOf(daemon_), Event("stopper"));
    EXPECT_TRUE(Logged("killing event backup..."));
    EXPECT_TRUE(Logged("event killed."));
    EXPECT_TRUE(WaitForFile("term.txt"));
    EXPECT_TRUE(WaitUntil([id] { return !ProcessExists(id); })) << "not reaped";
    // The id stays recorded after the kill, so a positive LastSessID does not prove that the
    // session still runs.
    EXPECT_EQ(Event("Backup").LastSessID, id);
}

TEST_F(StartTest, KillOfAnEventNeverStartedSaysSoEvenWithLoggingOff)
{
    SetEvents({ { "idle", PathOf("mark.sh") }, { "stopper", "IDLE", "", "k" } });
    daemon_.Log.LoggingEnabled = false;
    RunEvent(StartsOf(daemon_), Event("stopper"));
    // This is the whole log: the "killing event" line is absent, because without a session id no
    // kill is tried, and the refusal is written although logging is off.
    EXPECT_EQ(LogTexts(), std::vector<std::string> { "cannot kill event: no session ID." });
}

TEST_F(StartTest, KillOfNoExistingEventDoesNothing)
{
    SetEvents({ { "stopper", "nobody", "", "K" } });
    RunEvent(StartsOf(daemon_), Event("stopper"));
    EXPECT_TRUE(LogTexts().empty());
}

// The id set below is 1073741808, far above the highest process id Linux hands out (4194304), so
// stopping it has to fail whatever else runs on the machine. The returned code is left open by
// checking the prefix, and only 0 is ruled out.
TEST_F(StartTest, KillTheSessionManagerRefusesLogsTheCode)
{
    SetEvents({ { "gone", PathOf("mark.sh") }, { "stopper", "gone", "", "K" } });
    // A related session id of no running process of ours.
    Event("gone").LastSessID = 0x3ffffff0;
    RunEvent(StartsOf(daemon_), Event("stopper"));
    const auto texts = LogTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "killing event gone...");
    EXPECT_EQ(texts[1].rfind("cannot kill event :-(; DosStopSession returns: ", 0), 0u) << texts[1];
    EXPECT_NE(texts[1], "cannot kill event :-(; DosStopSession returns: 0");
}

struct TFailCase {
    const char* Title;
    std::string Program; // "@" stands for the temporary directory
    std::string Parameters;
    std::string Message; // "@" as above
};

class StartFailureTest : public StartTest, public ::testing::WithParamInterface<TFailCase> {
protected:
    // Replaces the first '@' only, which is enough as no case holds two. A text without one comes
    // back unchanged.
    std::string Expand(std::string text) const
    {
        const auto at = text.find('@');
        if (at != std::string::npos)
            text.replace(at, 1, dir_.string());
        return text;
    }
};

TEST_P(StartFailureTest, LogsTheMessageAndStoresNoSession)
{
    // The event is related, so a successful start would leave a positive LastSessID. The 0 checked
    // at the end therefore shows that the start failed before any id was stored.
    SetEvents({ { "broken", Expand(GetParam().Program), GetParam().Parameters, "f", true } });
    StartAndWait("broken");
    EXPECT_TRUE(Logged("Event broken error: " + Expand(GetParam().Message))) << ReadFile("velkodar.log");
    EXPECT_FALSE(Logged("Session started. Started as independet session. No PID returned."));
    EXPECT_EQ(Event("broken").LastSessID, 0);
}

// A missing directory is reported by its own name, not by the program's path, and a path ending in
// '/' counts as no program. mark.sh exists, so in the last case only the parameters can cause the
// failure. Titles become test names, which may not hold spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, StartFailureTest,
    ::testing::Values(TFailCase { "ProgramNotFound", "@/missing.sh", "", "Error: file @/missing.sh not found." },
        TFailCase { "BareNameNotOnPath", "no-such-program-vkd", "", "Error: file no-such-program-vkd not found." },
        TFailCase { "DirectoryMissing", "@/nodir/tool.sh", "", "cannot find dir: @/nodir" },
        TFailCase { "EmptyProgram", "", "-q", "Error: no program given." },
        TFailCase { "DirectoryWithoutName", "@/", "", "Error: no program given." },
        TFailCase { "UnbalancedQuotes", "@/mark.sh", "'open", "Error: unbalanced quotes in parameters: 'open" }),
    [](const auto& param) { return std::string(param.param.Title); });

TEST_F(StartTest, StartSessionMessagesForBothKinds)
{
    // Starting from -1 shows that an unrelated start sets the id to 0 instead of leaving it
    // untouched.
    std::int32_t id = -1;
    std::string message;
    ASSERT_TRUE(StartSession('f', "t", PathOf("mark.sh"), PathOf("a.txt"), false, false, id, message));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(message, "Session started. Started as independet session. No PID returned.");
    ASSERT_TRUE(StartSession('w', "t", PathOf("mark.sh"), PathOf("b.txt"), true, true, id, message));
    EXPECT_GT(id, 0);
    EXPECT_EQ(message, "Session started. SessionID is " + std::to_string(id) + ".");
    EXPECT_TRUE(WaitForFile("a.txt"));
    EXPECT_TRUE(WaitForFile("b.txt"));
    // The programs start in their own directory, yet the daemon's current directory must not move,
    // since it is shared by all its threads.
    EXPECT_EQ(fs::current_path(), dir_);
}

TEST_F(StartTest, ProgramRunsInItsOwnDirectory)
{
    fs::create_directory(PathOf("apps"));
    WriteScript("apps/where.sh", "pwd > \"$1\"\n");
    SetEvents({ { "where", PathOf("apps/where.sh"), PathOf("cwd.txt") } });
    StartAndWait("where");
    ASSERT_TRUE(WaitForFile("cwd.txt"));
    // The script's directory is expected, not the one the daemon runs in. The next check makes
    // sure that the daemon itself stayed where it was.
    EXPECT_EQ(ReadFile("cwd.txt"), PathOf("apps") + "\n");
    EXPECT_EQ(fs::current_path(), dir_);
}

TEST_F(StartTest, TypeTRunsDetachedThroughTheCommandProcessor)
{
    SetEvents({ { "sync", PathOf("mark.sh"), PathOf("t.txt") + " -q", "t", true } });
    StartAndWait("sync");
    ASSERT_TRUE(WaitForFile("t.txt"));
    EXPECT_EQ(ReadFile("t.txt"), PathOf("t.txt") + " -q\n");
    // A detached start yields no session id even for a related event, and the log ends with the
    // parameters because no session line follows.
    EXPECT_EQ(Event("sync").LastSessID, 0);
    const auto texts = LogTexts();
    EXPECT_EQ(texts.back(), "Parameters: " + PathOf("t.txt") + " -q");
}

TEST_F(StartTest, UpperCaseSIsASessionAndLowerCaseSADesktopObject)
{
    // Case matters for this type letter, unlike 'K' and 'k', which both kill. 'S' starts a process
    // session like 'f', while 's' hands Program over as the name of a desktop object.
    SetEvents({ { "upper", PathOf("mark.sh"), PathOf("s.txt"), "S", true }, { "object", "<WP_DESKTOP>", "", "s" } });
    StartAndWait("upper");
    EXPECT_TRUE(WaitForFile("s.txt"));
    EXPECT_GT(Event("upper").LastSessID, 0);
    StartAndWait("object");
    EXPECT_EQ(LogTexts().back(), "Parameters: ");
    EXPECT_FALSE(OpenWPSObject("<WP_DESKTOP>"));
}

TEST_F(StartTest, StartSemaphoreIsDeletedWhenAsked)
{
    WriteFile("go.sem", "");
    SetEvents({ { "sem", PathOf("mark.sh"), PathOf("m.txt"), "f", true } });
    TEvent& e = Event("sem");
    e.SemPath = PathOf("go.sem");
    e.DelSemAfterStart = true;
    e.RunSemOnly = true;
    // Schedule has to run first: it finds the semaphore file and sets SemSeen. The start that
    // follows deletes the file and clears SemSeen again.
    ASSERT_TRUE(e.Schedule(daemon_.Log));
    EXPECT_TRUE(e.SemSeen);
    StartAndWait("sem");
    EXPECT_FALSE(fs::exists(PathOf("go.sem")));
    EXPECT_TRUE(Logged("detected semaphore: " + PathOf("go.sem")));
    EXPECT_TRUE(Logged("deleted semaphore: " + PathOf("go.sem")));
    EXPECT_FALSE(e.SemSeen);
    EXPECT_TRUE(WaitForFile("m.txt"));
}

TEST_F(StartTest, WildcardStartSemaphoreIsNotExpandedForDeletion)
{
    WriteFile("a.sem", "");
    SetEvents({ { "sem", PathOf("mark.sh"), PathOf("m.txt") } });
    // The path is taken literally when the semaphore is deleted, so "*.sem" does not touch a.sem,
    // and the log line carries the pattern as written.
    Event("sem").SemPath = PathOf("*.sem");
    Event("sem").DelSemAfterStart = true;
    StartAndWait("sem");
    EXPECT_TRUE(fs::exists(PathOf("a.sem")));
    EXPECT_TRUE(Logged("deleted semaphore: " + PathOf("*.sem")));
}

// Delay is in minutes and WaitMs in milliseconds of the test clock: a delay of 2 gives 120000.
struct TDelayCase {
    int Delay;
    bool SemaphorePresent;
    std::string Line; // empty: no delay line
    std::int64_t WaitMs;
};

class SemDelayTest : public StartTest, public ::testing::WithParamInterface<TDelayCase> { };

TEST_P(SemDelayTest, WaitsOnlyAfterASemaphoreStart)
{
    const TDelayCase& c = GetParam();
    if (c.SemaphorePresent)
        WriteFile("go.sem", "");
    SetEvents({ { "late", PathOf("mark.sh"), PathOf("d.txt") } });
    TEvent& e = Event("late");
    e.SemPath = PathOf("go.sem");
    e.SemDelay = c.Delay;
    // Makes the event due by time as well, so Schedule also returns true in the case without a
    // semaphore file.
    e.EDateTime = Now();
    ASSERT_TRUE(e.Schedule(daemon_.Log));
    // Read after Schedule, so the difference covers only the wait inside the start. It can be
    // exact because RealSleep uses a clock of its own and does not move this one.
    const std::int64_t before = clock_.NowMs();
    StartAndWait("late");
    EXPECT_EQ(clock_.NowMs() - before, c.WaitMs);
    const auto texts = LogTexts();
    // Searches by prefix, so a delay line with any number is noticed in the cases that expect
    // none.
    const bool hasLine = std::any_of(
        texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("starting event late in ", 0) == 0; });
    EXPECT_EQ(hasLine, !c.Line.empty());
    if (!c.Line.empty()) {
        EXPECT_TRUE(Logged(c.Line));
    }
    EXPECT_TRUE(Logged("StartEvent: late, day: Wednesday"));
    EXPECT_TRUE(WaitForFile("d.txt"));
}

INSTANTIATE_TEST_SUITE_P(Delays, SemDelayTest,
    ::testing::Values(TDelayCase { 2, true, "starting event late in 2 minutes...", 120000 },
        TDelayCase { 1, true, "starting event late in 1 minute...", 60000 }, TDelayCase { 2, false, "", 0 },
        TDelayCase { 0, true, "", 0 }));

// Clearing Log on an event drops its ordinary start lines but keeps its error line. Switching
// LoggingEnabled off, as the next test does, drops both.
TEST_F(StartTest, LogFalseKeepsOnlyTheFailureLine)
{
    SetEvents({ { "quiet", PathOf("mark.sh"), PathOf("q.txt") }, { "quietfail", PathOf("missing.sh") } });
    Event("quiet").Log = false;
    Event("quietfail").Log = false;
    StartAndWait("quiet");
    EXPECT_TRUE(WaitForFile("q.txt"));
    EXPECT_TRUE(LogTexts().empty());
    StartAndWait("quietfail");
    EXPECT_EQ(LogTexts(),
        std::vector<std::string> { "Event quietfail error: Error: file " + PathOf("missing.sh") + " not found." });
}

TEST_F(StartTest, LoggingOffWritesNoStartLinesAtAll)
{
    SetEvents({ { "on", PathOf("mark.sh"), PathOf("o.txt") }, { "fail", PathOf("missing.sh") } });
    daemon_.Log.LoggingEnabled = false;
    StartAndWait("on");
    StartAndWait("fail");
    EXPECT_TRUE(WaitForFile("o.txt"));
    EXPECT_TRUE(LogTexts().empty());
}

TEST_F(StartTest, StartLinesInTheirOrder)
{
    SetEvents({ { "lines", PathOf("mark.sh"), PathOf("l.txt") } });
    StartAndWait("lines");
    const auto texts = LogTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "StartEvent: lines, day: Wednesday");
    EXPECT_EQ(texts[1], "Program   : " + PathOf("mark.sh"));
    EXPECT_EQ(texts[2], "Parameters: " + PathOf("l.txt"));
    EXPECT_EQ(texts[3], "Session started. Started as independet session. No PID returned.");
}

TEST_F(StartTest, WriteBackFindsTheEventByNameAfterTheTableMoved)
{
    SetEvents({ { "first", PathOf("mark.sh") }, { "Mover", PathOf("mark.sh"), PathOf("w.txt"), "f", true } });
    // Filled by hand to play a start requested before the table changed. After the swap "Mover"
    // sits in slot 1, and the id must follow the name, matched without regard to case, not the old
    // slot 2.
    TStartData data;
    data.Name = "MOVER";
    data.Program = PathOf("mark.sh");
    data.Parameters = PathOf("w.txt");
    data.Related = true;
    daemon_.EventTable.Swap(1, 2);
    // StartEvent runs in this thread, so the ids can be checked straight away.
    StartEvent(StartsOf(daemon_), data);
    EXPECT_GT(daemon_.EventTable.At(1).LastSessID, 0);
    EXPECT_EQ(daemon_.EventTable.At(2).LastSessID, 0);
    EXPECT_TRUE(WaitForFile("w.txt"));
}

// Sessions whose start fails inside with an exception.
class TThrowingSessions : public ISessions {
public:
    // An 'f' event reaches this method from its start thread. The other overrides only complete
    // the interface with neutral results.
    TSessionResult StartProcessSession(const std::string&, const std::string&, const std::string&, bool) override
    {
        throw std::runtime_error("out of processes");
    }
    int StopSession(std::uint32_t) override { return 0; }
    TRunResult RunAndWait(const std::string&, const std::string&, bool) override { return {}; }
    bool OpenDesktopObject(const std::string&) override { return false; }
};

TEST_F(StartTest, AnExceptionInTheStartThreadIsLoggedAndStaysThere)
{
    TThrowingSessions throwing;
    SetSessions(&throwing);
    SetEvents({ { "fragile", PathOf("mark.sh") } });
    StartAndWait("fragile");
    // Must come after the start thread has ended and before throwing goes out of scope, or the
    // daemon would keep a pointer to a destroyed object. An exception leaving the thread would
    // have ended the whole test program.
    SetSessions(nullptr);
    EXPECT_TRUE(Logged("Event fragile error: out of processes"));
    EXPECT_EQ(Event("fragile").LastSessID, 0);
}

TEST_F(StartTest, ThousandStartsLeaveNoZombieAndNoDescriptor)
{
    SetEvents({ { "child", "true", "", "f", true }, { "free", "true", "", "f", false } });
    daemon_.Log.LoggingEnabled = false;
    // Ten starts of both kinds come first, so descriptors that are opened once and kept are
    // already part of the count taken below.
    for (int i = 0; i < 10; ++i)
        StartAndWait(i % 2 ? "child" : "free");
    ASSERT_TRUE(WaitUntil([] { return ZombieChildren() == 0; }));
    const int descriptors = OpenDescriptors();
    for (int i = 0; i < 1000; ++i) {
        RunEvent(StartsOf(daemon_), Event(i % 2 ? "child" : "free"));
        // Waits after i = 24, 49 and so on, so that no more than 25 start threads exist at a time.
        if (i % 25 == 24)
            daemon_.Threads.WaitAll(TThreadKind::Start);
    }
    daemon_.Threads.WaitAll(TThreadKind::Start);
    EXPECT_TRUE(WaitUntil([] { return ZombieChildren() == 0; })) << ZombieChildren() << " zombies";
    // Fewer descriptors than before are fine; only growth over the 1000 starts would point to a
    // leak.
    EXPECT_LE(OpenDescriptors(), descriptors);
}

} // namespace
