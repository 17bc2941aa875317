// The console's key commands: the dispatch, the event-number prompt, pause, start now, the editor
// and the rereads, on the memory console with a test clock.
#include "DaemonFixture.h"

#include "Console.h"
#include "UConfig.h"
#include "UDaemon.h"
#include "UEnd.h"
#include "UKeys.h"
#include "UScreens.h"
#include "UStartup.h"
#include "UVelkoBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Counts mode switches (one per header) and the hand-overs of the terminal.
class CountingBackend : public IConsoleBackend {
public:
    // Kept outside the backend because the console owns that object; the test holds the counts and
    // reads them through its own member.
    struct Counts {
        int Modes = 0;
        int Suspends = 0;
        int Resumes = 0;
    };
    explicit CountingBackend(Counts& counts)
        : counts_(counts)
    {
    }
    void ModeChanged(const TScreen&) override { ++counts_.Modes; }
    void Suspend() override { ++counts_.Suspends; }
    void Resume(const TScreen&) override { ++counts_.Resumes; }

private:
    // The referenced counts must outlive the backend, so TearDown replaces the backend while the
    // test object still exists.
    Counts& counts_;
};

const std::string kNoEvent = "There is no event with this number.";

std::string Trimmed(std::string text)
{
    // For text of blanks only, find_last_not_of returns npos; adding 1 wraps it to 0, and the
    // whole string is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Public: the command table's checks use the helpers.
class KeysTest : public DaemonFixture {
public:
    using DaemonFixture::daemon_;
    using DaemonFixture::ReadFile;
    using DaemonFixture::ScreenShows;
    using DaemonFixture::status_;

protected:
    // Order matters: the editor script and the configuration must exist before ReadFirstConfig,
    // and the counting backend is installed after it so that the counters leave out that first
    // read.
    void SetUp() override
    {
        DaemonFixture::SetUp();
        WriteEditor("editor.sh", 0);
        WriteConfig();
        paths_.CfgPathName = "velkodar.cfg";
        ReadFirstConfig(daemon_);
        Con().UseBackend(std::make_unique<CountingBackend>(counts_));
        // The last start is shown with this pass time, not with the clock's: 9 and 5 appear as
        // 09:05.
        status_.PassHour = 9;
        status_.PassMinute = 5;
        status_.LastEventName = "none";
        status_.LastEventTime = "<no time>";
        status_.LastDelay = 0;
    }

    void TearDown() override
    {
        // The hook captures this, so it is removed before the test object goes away.
        clock_.OnSleep(nullptr);
        Con().UseMemoryBackend();
        DaemonFixture::TearDown();
    }

public:
    // An editor stand-in: writes its arguments to editor.marker and ends with the exit code.
    void WriteEditor(const std::string& name, int exitCode)
    {
        // The quoted $@ keeps the arguments as received, and the last line turns exitCode into the
        // result that the daemon sees.
        WriteFile(name,
            "#!/bin/sh\necho \"$@\" > \"" + PathOf("editor.marker") + "\"\nexit " + std::to_string(exitCode) + "\n");
        std::filesystem::permissions(PathOf(name), std::filesystem::perms::owner_all);
    }

    // Three kill events, each naming itself: a start logs "cannot kill event: no session ID.".
    void WriteConfig(const std::string& editor = "editor.sh")
    {
        std::string text = "[program]\r\nEditor=" + PathOf(editor) + "\r\nCheckConfig=False\r\n" +
            "[screen]\r\nLargeScreen=False\r\nSmallScreen=True\r\n" + "[Events]\r\nNoOfEvents=3\r\n";
        const char* names[] = { "alpha", "beta", "gamma" };
        for (int n = 1; n <= 3; ++n) {
            const std::string name = names[n - 1];
            text += "[Event " + std::to_string(n) + "]\r\nName=" + name + "\r\nType=k\r\nProgram=" + name +
                "\r\nRunSemOnly=True\r\nSemPath=" + name + ".sem\r\n";
            // Different delays, 4 for event 1 and 6 for event 2, show whose SemDelay reached the
            // status line; event 3 keeps the default.
            if (n == 1)
                text += "SemDelay=4\r\n";
            // Event 2 carries the exceptions: its own log switch is off and a deny file can stop
            // it.
            if (n == 2)
                text += "Log=False\r\nDenyPath=deny.sem\r\nSemDelay=6\r\n";
        }
        WriteFile("velkodar.cfg", text);
    }

    TEvent& Event(int n) { return daemon_.EventTable.At(n); }

    // Puts the keys in the queue at once, so a prompt that opens later finds them waiting and
    // spends no simulated time on reading them.
    void Type(const std::string& keys)
    {
        for (char key : keys)
            Con().PushKey(key);
    }
    // Keys typed 100 ms from now, while a wait shows its screen.
    void TypeLater(const std::string& keys)
    {
        // The division turns 100 ms into a fraction of a day, the unit of Now(). keys is captured
        // by copy since the call happens after this function has returned.
        clock_.At(Now() + 100 / 86400000.0, [this, keys] { Type(keys); });
    }

    // Screen lines captured at the first pause that shows the text.
    void CaptureWhenShown(const std::string& text)
    {
        // Commands redraw the screen before they return, so a help page or a warning can be seen
        // only during a pause. The first match is kept; if the text does not show, captured_ stays
        // empty, which a test may assert.
        clock_.OnSleep([this, text](TTestClock&) {
            if (!captured_ && ScreenShows(text))
                captured_ = ScreenLines();
        });
    }

    bool CapturedShows(const std::string& text) const
    {
        return captured_ && std::any_of(captured_->begin(), captured_->end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    bool Logged(const std::string& text) const
    {
        const auto texts = LogTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    void DrawScreen()
    {
        WriteHeader(daemon_.Settings, daemon_.EventTable, daemon_.Log);
        WriteStatus(daemon_.Settings, daemon_.Status, daemon_.EventTable);
    }

    CountingBackend::Counts counts_;
    std::optional<std::vector<std::string>> captured_;
};

// --- Dispatch ---

struct CommandCase {
    const char* Label;
    char Letter; // lower case; the test runs it in both cases
    const char* Typed;
    // May be null; it runs before the first drawing. Check is called without such a test and must
    // be set.
    std::function<void(KeysTest&)> Prepare;
    std::function<void(KeysTest&)> Check;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.Label;
}

class CommandTest : public KeysTest, public ::testing::WithParamInterface<std::tuple<CommandCase, bool>> { };

// Each command must leave the same state behind, whatever it does: key blanked, header and status
// drawn, no key left in the queue. The case's own check follows.
TEST_P(CommandTest, RunsRedrawsAndBlanksTheKey)
{
    const auto& [c, upper] = GetParam();
    if (c.Prepare)
        c.Prepare(*this);
    DrawScreen();
    // The header drawn before the command counts too, so only the increase tells of a redraw; it
    // may exceed 1, as a reread draws twice.
    const int modesBefore = counts_.Modes;
    Type(c.Typed);
    // Shifts the letter by the distance between the two ASCII ranges: 'c' - 'a' + 'A' is 'C'.
    // HandleKey gets LastKey itself by reference and so can blank it.
    status_.LastKey = upper ? static_cast<char>(c.Letter - 'a' + 'A') : c.Letter;
    HandleKey(daemon_, status_.LastKey);

    EXPECT_EQ(status_.LastKey, ' ');
    EXPECT_GE(counts_.Modes, modesBefore + 1);
    EXPECT_EQ(Trimmed(Con().LineText(1).substr(0, 39)), "Velkodar 2.0beta3");
    EXPECT_EQ(Con().LineText(4).substr(0, 6), "Date: ");
    EXPECT_FALSE(Con().KeyPressed());
    c.Check(*this);
}

const CommandCase kCommands[] = {
    { "Editor", 'c', "", nullptr,
        [](KeysTest& t) {
            EXPECT_EQ(t.ReadFile("editor.marker"), "velkodar.cfg\n");
            EXPECT_EQ(t.counts_.Suspends, 1);
            EXPECT_EQ(t.counts_.Resumes, 1);
            EXPECT_TRUE(t.Logged("config read."));
        } },
    { "DetailView", 'm', "", nullptr,
        [](KeysTest& t) {
            EXPECT_TRUE(t.status_.DetailView);
            EXPECT_TRUE(t.ScreenShows("  program: beta|type:k|date:"));
        } },
    { "Help", 'h', "",
        [](KeysTest& t) {
            // The pause hook must be set before the key is due; x comes 100 ms into the wait and
            // ends it, after the page has been captured.
            t.CaptureWhenShown("VelkodarHelp.");
            t.TypeLater("x");
        },
        [](KeysTest& t) { EXPECT_TRUE(t.CapturedShows("press 'q' to quit Velkodar.")); } },
    { "Logging", 'l', "", nullptr,
        [](KeysTest& t) {
            EXPECT_FALSE(t.daemon_.Log.LoggingEnabled);
            EXPECT_EQ(Con().LineText(3).substr(38, 18), " Logging disabled ");
        } },
    { "Internals", 'w', "",
        [](KeysTest& t) {
            t.CaptureWhenShown("Some internal parameters:");
            t.TypeLater("x");
        },
        [](KeysTest& t) { EXPECT_TRUE(t.CapturedShows("Editor            : ")); } },
    { "StartNow", 's', "1\r", nullptr,
        [](KeysTest& t) {
            EXPECT_TRUE(t.Logged("Start event by key request: alpha."));
            EXPECT_TRUE(t.Logged("cannot kill event: no session ID."));
            EXPECT_TRUE(t.ScreenShows("Last event scheduled: alpha at 09:05 (Delay 4 min.)."));
        } },
    { "OneEvent", 'e', "2\r",
        [](KeysTest& t) {
            t.CaptureWhenShown("waiting...");
            t.TypeLater("x");
        },
        [](KeysTest& t) { EXPECT_TRUE(t.CapturedShows(" Event No      : 2 Type: [k] Name: beta")); } },
    { "Reread", 'r', "", [](KeysTest& t) { t.Event(1).Name = "changed"; },
        [](KeysTest& t) {
            // Prepare renamed the event in memory only, so the old name can come back only from
            // the file.
            EXPECT_EQ(t.Event(1).Name, "alpha");
            EXPECT_TRUE(t.Logged("config read."));
        } },
    { "Pause", 'p', "3\r", nullptr,
        [](KeysTest& t) {
            EXPECT_TRUE(t.Event(3).Paused);
            EXPECT_FALSE(t.Event(1).Paused);
            EXPECT_EQ(Trimmed(Con().LineText(8).substr(39)), "paused");
        } },
};

// Nine commands in two letter cases give 18 tests; the suffix keeps the generated names distinct,
// which GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Keys, CommandTest, ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::Bool()), [](const auto& caseInfo) {
        return std::string(std::get<0>(caseInfo.param).Label) + (std::get<1>(caseInfo.param) ? "Upper" : "Lower");
    });

TEST_F(KeysTest, OtherKeysAreLeftAloneAndNothingIsRedrawn)
{
    for (const char key : { 'q', 'Q', 'x', 'X', '1', '\x1b', '\0' }) {
        DrawScreen();
        Con().GotoXY(1, 10);
        Con().Write("marker");
        const int modes = counts_.Modes;
        // A copy is passed because HandleKey can change its argument; a key it does not take must
        // come back as it was.
        char k = key;
        HandleKey(daemon_, k);
        EXPECT_EQ(k, key) << "key code " << static_cast<int>(key);
        EXPECT_EQ(counts_.Modes, modes);
        EXPECT_TRUE(ScreenShows("marker"));
    }
}

TEST_F(KeysTest, RereadRedrawsHeaderAndStatusTwice)
{
    DrawScreen();
    // Reset after DrawScreen, so the 2 stems from the reread alone; the view switch below draws
    // once.
    counts_.Modes = 0;
    char key = 'r';
    HandleKey(daemon_, key);
    EXPECT_EQ(counts_.Modes, 2);

    counts_.Modes = 0;
    key = 'm';
    HandleKey(daemon_, key);
    EXPECT_EQ(counts_.Modes, 1);
}

// --- The event-number prompt ---

struct PromptCase {
    const char* Label;
    const char* Typed;
    int Chosen; // the event paused, 0 for none
    std::int64_t WaitMs; // simulated time the command took: typed-ahead keys take none
    const char* Echo; // what stands behind the prompt
};

void PrintTo(const PromptCase& c, std::ostream* os)
{
    *os << c.Label;
}

class PromptTest : public KeysTest, public ::testing::WithParamInterface<PromptCase> { };

// Queued keys cost no time, a refusal is shown for 2000 ms, and a prompt without Enter gives up
// after 10000 ms and uses what was typed. The elapsed simulated time therefore tells the ways out
// apart.
TEST_P(PromptTest, AnswerChoosesAnEventOrIsRefused)
{
    const PromptCase& c = GetParam();
    const std::string prompt = "Invert pause status of which event? No: ";
    DrawScreen();
    Type(c.Typed);
    const std::int64_t before = clock_.NowMs();
    InvertPauseStatus(daemon_);

    EXPECT_EQ(clock_.NowMs() - before, c.WaitMs);
    EXPECT_EQ(Trimmed(Con().LineText(5)), Trimmed(prompt + c.Echo));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Event(n).Paused, n == c.Chosen) << "event " << n;
    // Window line 3 was cleared before the prompt; it shows the refusal or stays empty.
    EXPECT_EQ(Trimmed(Con().LineText(6)), c.Chosen == 0 ? kNoEvent : "");
    EXPECT_EQ(Trimmed(Con().LineText(7).substr(0, 39)), "Event 2: beta");
}

// Traced examples: 12, Backspace, Enter leaves 1 and picks event 1; a blank before the digit is
// accepted but one after it is refused; 99999999999 does not fit 32 bits and is refused like the 4
// that lies above the count of 3.
INSTANTIATE_TEST_SUITE_P(Keys, PromptTest,
    ::testing::Values(PromptCase { "Zero", "0\r", 0, 2000, "0" }, PromptCase { "Empty", "\r", 0, 2000, "" },
        PromptCase { "Letters", "ab\r", 0, 2000, "ab" }, PromptCase { "DigitThenBlank", "2 \r", 0, 2000, "2 " },
        PromptCase { "BlankThenDigit", " 2\r", 2, 0, " 2" }, PromptCase { "AboveCount", "4\r", 0, 2000, "4" },
        PromptCase { "Negative", "-1\r", 0, 2000, "-1" },
        PromptCase { "Huge", "99999999999\r", 0, 2000, "99999999999" },
        PromptCase { "NoEnterTenSeconds", "3", 3, 10000, "3" }, PromptCase { "BackspaceAtStart", "\b\b2\r", 2, 0, "2" },
        PromptCase { "BackspaceRemovesTheLastDigit", "12\b\r", 1, 0, "1" },
        PromptCase { "DeleteKeyActsAsBackspace", "13\x7f\r", 1, 0, "1" },
        PromptCase { "ControlKeysAreNotTaken", "\x1b\t2\r", 2, 0, "2" }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Label); });

// --- Pause ---

TEST_F(KeysTest, PauseTwiceResumesAndARereadClearsEveryPause)
{
    Type("1\r");
    InvertPauseStatus(daemon_);
    Type("2\r");
    InvertPauseStatus(daemon_);
    ASSERT_TRUE(Event(1).Paused);
    ASSERT_TRUE(Event(2).Paused);

    Type("2\r");
    InvertPauseStatus(daemon_);
    EXPECT_FALSE(Event(2).Paused);

    char key = 'r';
    HandleKey(daemon_, key);
    EXPECT_FALSE(Event(1).Paused);
    EXPECT_FALSE(ScreenShows("paused"));
}

TEST_F(KeysTest, PauseIsNotLogged)
{
    // The whole log is compared, so any new line would fail the test, whatever its text.
    const auto before = LogTexts();
    Type("1\r");
    InvertPauseStatus(daemon_);
    EXPECT_EQ(LogTexts(), before);
}

// --- Start now ---

TEST_F(KeysTest, StartNowStartsAPausedEventAndLeavesItPaused)
{
    Event(1).Paused = true;
    daemon_.Log.LoggingEnabled = false; // the key's own line does not ask
    DrawScreen();
    Type("1\r");
    ScheduleStartEventNow(daemon_);

    EXPECT_TRUE(Event(1).Paused);
    EXPECT_TRUE(Logged("Start event by key request: alpha."));
    EXPECT_TRUE(Logged("cannot kill event: no session ID."));
    EXPECT_EQ(status_.LastEventName, "alpha");
    EXPECT_EQ(status_.LastDelay, 4);
    EXPECT_EQ(status_.LastEventTime, "09:05");
    // The prompt cleared window lines 3 and 2.
    EXPECT_EQ(Trimmed(Con().LineText(5)), "Starting which event? No: 1");
    EXPECT_EQ(Trimmed(Con().LineText(6)), "");
}

TEST_F(KeysTest, StartNowWithoutTheLogFlagWritesNoRequestLine)
{
    // Event 2 has Log=False, which drops the request line, while the failed kill is logged all the
    // same.
    Type("2\r");
    ScheduleStartEventNow(daemon_);
    EXPECT_FALSE(Logged("Start event by key request: beta."));
    EXPECT_TRUE(Logged("cannot kill event: no session ID."));
    EXPECT_EQ(status_.LastEventName, "beta");
    EXPECT_EQ(status_.LastDelay, 6);
}

TEST_F(KeysTest, DenyFileStopsTheStartAndIsLoggedWhateverTheSwitches)
{
    // An empty file is enough: its existence stops the start.
    WriteFile("deny.sem", "");
    daemon_.Log.LoggingEnabled = false;
    // Event 2 would set its SemDelay of 6, so the 9 found afterwards shows that a refused start
    // leaves the delay alone.
    status_.LastDelay = 9;
    status_.PassHour = 23;
    status_.PassMinute = 0;
    Type("2\r");
    ScheduleStartEventNow(daemon_);

    EXPECT_TRUE(Logged("Event beta NOT started because DenySem deny.sem exist."));
    EXPECT_FALSE(Logged("cannot kill event: no session ID."));
    EXPECT_EQ(status_.LastEventName, "No 2 not started (DenyPath)");
    EXPECT_EQ(status_.LastEventTime, "23:00");
    EXPECT_EQ(status_.LastDelay, 9);
    DrawScreen();
    EXPECT_TRUE(ScreenShows("Last event scheduled: No 2 not started (DenyPath) at 23:00 (Delay 9 min.)."));
}

TEST_F(KeysTest, StartNowWithAnUnknownNumberChangesNothing)
{
    const auto before = LogTexts();
    Type("7\r");
    ScheduleStartEventNow(daemon_);
    EXPECT_EQ(LogTexts(), before);
    EXPECT_EQ(status_.LastEventName, "none");
    EXPECT_EQ(status_.LastEventTime, "<no time>");
}

// --- Editor ---

TEST_F(KeysTest, FailingEditorWarnsCountsDownAndRereadsAnyway)
{
    WriteEditor("failing.sh", 3);
    WriteConfig("failing.sh");
    // The configuration must be read again, since SetUp has already loaded the editor that
    // succeeds.
    ReadFirstConfig(daemon_);
    Event(1).Name = "changed";
    DrawScreen();
    CaptureWhenShown("possible error from external program!");
    // q ends the countdown early: 100 ms pass instead of 30000, and the key is used up, so LastKey
    // ends as a blank instead of q.
    TypeLater("q");
    const std::int64_t before = clock_.NowMs();
    char key = 'c';
    HandleKey(daemon_, key);

    ASSERT_TRUE(captured_);
    EXPECT_EQ((*captured_)[3], "");
    EXPECT_EQ((*captured_)[4], "possible error from external program!");
    EXPECT_EQ((*captured_)[5], "30 seconds.");
    EXPECT_EQ(clock_.NowMs() - before, 100);
    EXPECT_EQ(key, ' ');
    EXPECT_EQ(status_.LastKey, ' ');
    EXPECT_EQ(Event(1).Name, "alpha");
}

TEST_F(KeysTest, EditorGetsAConfigurationPathWithBlanksAsOneArgument)
{
    // The blank would split an unquoted argument, and the dollar sign would make a shell expand a
    // variable; the script's $# and $1 show that one unchanged path arrived.
    std::filesystem::create_directory(PathOf("my $dir"));
    std::filesystem::copy_file(PathOf("velkodar.cfg"), PathOf("my $dir/velkodar.cfg"));
    WriteFile("count.sh", "#!/bin/sh\necho \"$#:$1\" > \"" + PathOf("editor.marker") + "\"\n");
    std::filesystem::permissions(PathOf("count.sh"), std::filesystem::perms::owner_all);
    paths_.CfgPathName = PathOf("my $dir/velkodar.cfg");
    settings_.Editor = PathOf("count.sh");
    char key = 'c';
    HandleKey(daemon_, key);
    EXPECT_EQ(ReadFile("editor.marker"), "1:" + PathOf("my $dir/velkodar.cfg") + "\n");
}

TEST_F(KeysTest, MissingEditorCountsAsAnError)
{
    WriteConfig("no-such-editor");
    ReadFirstConfig(daemon_);
    DrawScreen();
    CaptureWhenShown("possible error from external program!");
    // No key is typed, so the countdown must run its full 30 seconds.
    const std::int64_t before = clock_.NowMs();
    EditConfig(daemon_);
    EXPECT_TRUE(captured_);
    EXPECT_EQ(clock_.NowMs() - before, 30000);
}

TEST_F(KeysTest, EditorThatSucceedsShowsNoWarning)
{
    DrawScreen();
    CaptureWhenShown("possible error");
    const std::int64_t before = clock_.NowMs();
    EditConfig(daemon_);
    EXPECT_FALSE(captured_);
    // A warning would hold the command for 30 seconds without a key, so zero elapsed time confirms
    // that none was shown.
    EXPECT_EQ(clock_.NowMs() - before, 0);
    EXPECT_EQ(ReadFile("editor.marker"), "velkodar.cfg\n");
}

} // namespace
