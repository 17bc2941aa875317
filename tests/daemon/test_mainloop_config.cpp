// The main loop and the configuration: changes of the file, the reread and end semaphores.
#include "MainLoopFixture.h"

#include "IniFiles.h"
#include "UConfig.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Checks how a pass of the main loop notices an edited configuration, rereads it on a change or a
// semaphore file, keeps the one in use when the read fails, and ends with the code from an end
// semaphore. ConfigChanged compares the file with status_.CfgFileInfo, so the change tests first
// bring that record up to date with TakeConfigStamp. Tests then write files, run a pass and count
// lines in the log; where cases share one test, the log is removed between them so that each
// counts from zero.
class ConfigChangeTest : public MainLoopTest {
protected:
    // Sets the file's time stamp to a whole second plus the milliseconds.
    void SetStamp(int milliseconds)
    {
        const auto path = PathOf("velkodar.cfg");
        // Dropping the fraction first makes the result depend only on the argument within the
        // second, whatever moment the file was written.
        const auto base = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(path));
        fs::last_write_time(path, base + std::chrono::milliseconds(milliseconds));
    }
};

TEST_F(ConfigChangeTest, TwoSavesOfEqualSizeWithinOneSecondAreSeen)
{
    WriteFile("velkodar.cfg", kIdleConfig + ";a\r\n");
    SetStamp(100);
    TakeConfigStamp();
    EXPECT_FALSE(ConfigChanged(daemon_));
    // The two contents differ by one letter and have equal length, so only the stamp, 100 against
    // 400 milliseconds, can give the change away.
    WriteFile("velkodar.cfg", kIdleConfig + ";b\r\n");
    SetStamp(400);
    EXPECT_TRUE(ConfigChanged(daemon_));
    EXPECT_EQ(CountLog("detected config change."), 1);
    EXPECT_EQ(status_.CfgFileInfo.TimeStamp, StatFile(paths_.CfgPathName).MTimeNs);
    // ConfigChanged has stored the new stamp itself, so one save is reported once and not at each
    // pass.
    EXPECT_FALSE(ConfigChanged(daemon_));
}

TEST_F(ConfigChangeTest, ASizeChangeAloneIsSeen)
{
    WriteFile("velkodar.cfg", kIdleConfig);
    SetStamp(100);
    TakeConfigStamp();
    WriteFile("velkodar.cfg", kIdleConfig + ";longer\r\n");
    // The same milliseconds as before, so that within one second the size is the only difference.
    SetStamp(100);
    // The change line must reach the log even while logging is switched off.
    daemon_.Log.LoggingEnabled = false;
    EXPECT_TRUE(ConfigChanged(daemon_));
    EXPECT_EQ(CountLog("detected config change."), 1);
    // ";longer" is 7 characters and the line end 2, hence 9 bytes more.
    EXPECT_EQ(status_.CfgFileInfo.Size, static_cast<std::int64_t>(kIdleConfig.size() + 9));
}

TEST_F(ConfigChangeTest, AMissingFileIsNoChangeUntilItReturns)
{
    const TCfgFileInfo before = status_.CfgFileInfo;
    fs::remove(PathOf("velkodar.cfg"));
    EXPECT_FALSE(ConfigChanged(daemon_));
    // The record survives the deletion, so the file that returns is compared with the one last
    // seen.
    EXPECT_EQ(status_.CfgFileInfo.TimeStamp, before.TimeStamp);
    settings_.CheckConfig = true;
    EXPECT_NO_THROW(RunPass(daemon_, state_));
    WriteFile("velkodar.cfg", kIdleConfig + ";back\r\n");
    EXPECT_TRUE(ConfigChanged(daemon_));
}

TEST_F(ConfigChangeTest, PassRereadsAChangedFileOnlyWithCheckConfig)
{
    for (bool check : { false, true }) {
        SCOPED_TRACE(check);
        fs::remove(PathOf("velkodar.log"));
        WriteFile("velkodar.cfg", kIdleConfig + (check ? ";on\r\n" : ";off\r\n"));
        SetStamp(check ? 300 : 600);
        settings_.CheckConfig = check;
        RunPass(daemon_, state_);
        EXPECT_EQ(CountLog("config read."), check ? 1 : 0);
        // The round without CheckConfig leaves its edit unnoticed; taking the stamp here means the
        // next round sees only its own edit.
        TakeConfigStamp();
    }
}

// A reader of the files that spoils the file between the test that it exists and its read.
class TSpoilingReader : public TIniReader {
public:
    explicit TSpoilingReader(std::function<void(const std::string&)> spoil)
        : spoil_(std::move(spoil))
    {
    }
    // The spoiling comes first and the real read follows, so the failure is one the file system
    // gives and not an invented result.
    TReadResult Read(const std::string& path, std::string& content) const override
    {
        spoil_(path);
        return TIniReader::Read(path, content);
    }

private:
    std::function<void(const std::string&)> spoil_;
};

// A reread that cannot read the file keeps the configuration in use, whatever the moment the
// file went: before the change test, at the store's own probe, or between its test and its open;
// or its read fails after the open.
TEST_F(ConfigChangeTest, AConfigurationThatCannotBeReadAtARereadIsKept)
{
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Spoil; // run on the configuration path
        bool BetweenTestAndOpen;
    };
    const std::vector<Case> cases = {
        { "a directory in its place", [](const std::string& p) { fs::remove(p), fs::create_directory(p); }, false },
        { "missing at the store's probe", [](const std::string& p) { fs::remove(p); }, false },
        { "deleted between the store's test and its open", [](const std::string& p) { fs::remove(p); }, true },
        { "a link to a file whose read fails after the open",
            [](const std::string& p) { fs::remove(p), fs::create_symlink("/proc/self/mem", p); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case before may have left a directory or a link under this name, which would spoil
        // the writing of the new file.
        fs::remove_all(PathOf("velkodar.cfg"));
        ReadConfig("[program]\r\nsigntime=5\r\nCfgReadSem=" + PathOf("reread.sem") + "\r\n" + kIdleConfig);
        // This text has no CfgReadSem. If it were taken up, the semaphore name checked below would
        // be lost, so that check tells the old configuration from the new.
        WriteFile("velkodar.cfg", "[program]\r\nsigntime=5\r\n" + kIdleConfig + ";changed\r\n");
        // A missing file does not count as a change, so the semaphore is what asks for the reread
        // in those cases.
        WriteFile("reread.sem", "");
        const TSpoilingReader reader(c.Spoil);
        if (c.BetweenTestAndOpen)
            daemon_.CfgReader = &reader;
        else
            c.Spoil(paths_.CfgPathName);
        settings_.CheckConfig = true;
        EXPECT_NO_THROW(RunPass(daemon_, state_));
        // The reader lives only for this round and daemon_ keeps a pointer to it, so the pointer
        // is set back before the round ends.
        daemon_.CfgReader = &TIniReader::Files();
        // The semaphore goes even though the reread failed; left in place, it would ask for
        // another at the next pass.
        EXPECT_FALSE(fs::exists(PathOf("reread.sem")));
        EXPECT_EQ(daemon_.EventTable.Count(), 1);
        EXPECT_EQ(daemon_.EventTable.At(1).Name, "idle");
        EXPECT_EQ(settings_.SignTime, 5);
        EXPECT_EQ(settings_.CfgReadSem, PathOf("reread.sem"));
        EXPECT_EQ(CountLog("cannot open config file " + paths_.CfgPathName + ", keeping the configuration in use."), 1);
        EXPECT_EQ(CountLog("config read."), 0);
        fs::remove(PathOf("velkodar.log"));
    }
}

// ---- Reread semaphore ----

TEST_F(MainLoopTest, RereadSemaphoreIsDeletedAndTheConfigurationRead)
{
    settings_.CfgReadSem = PathOf("reread.sem");
    WriteFile("reread.sem", "");
    // With the change test off, the semaphore alone can cause the reread. The second pass finds it
    // gone and adds no further "config read." line.
    settings_.CheckConfig = false;
    RunPass(daemon_, state_);
    EXPECT_FALSE(fs::exists(PathOf("reread.sem")));
    EXPECT_EQ(CountLog("config read."), 1);
    RunPass(daemon_, state_);
    EXPECT_EQ(CountLog("config read."), 1);
}

TEST_F(MainLoopTest, RereadSemaphoreIsDeletedWhenAChangeCausedTheReread)
{
    ReadConfig("[program]\r\nCfgReadSem=" + PathOf("reread.sem") + "\r\n" + kIdleConfig);
    WriteFile("velkodar.cfg", "[program]\r\nCfgReadSem=" + PathOf("reread.sem") + "\r\n" + kIdleConfig + ";x\r\n");
    // Both reasons for a reread are present at once: one reread must serve both, and the semaphore
    // must not stay behind to cause a second.
    WriteFile("reread.sem", "");
    RunPass(daemon_, state_);
    EXPECT_FALSE(fs::exists(PathOf("reread.sem")));
    EXPECT_EQ(CountLog("config read."), 1);
}

TEST_F(MainLoopTest, ARereadThatLeavesNoEventSaysSoOnceAndTheNextGoodSaveIsTakenUp)
{
    const std::string sem = "[program]\r\nCfgReadSem=" + PathOf("reread.sem") + "\r\n";
    // Each text written here starts with the semaphore name, so the name outlives every reread and
    // the next semaphore is still found.
    ReadConfig(sem + kIdleConfig);
    settings_.CheckConfig = false;
    bool shown = false;
    // The message is looked for during the sleeps, while it is on the screen, and shown stays true
    // once it was seen.
    clock_.OnSleep([&](TTestClock&) { shown = shown || ScreenShows("You have no event specified."); });
    for (const std::string empty : { "[Events]\r\nNoOfEvents=-1\r\n", "\x01\x02garbage\r\n" }) {
        SCOPED_TRACE(empty);
        WriteFile("velkodar.cfg", sem + empty);
        WriteFile("reread.sem", "");
        shown = false;
        RunPass(daemon_, state_);
        EXPECT_EQ(daemon_.EventTable.Count(), 0);
        EXPECT_EQ(CountLog("no event specified... "), 1);
        EXPECT_TRUE(shown);
        shown = false;
        // Two more rereads of the same eventless file must neither log the line again nor show the
        // message.
        for (int again = 0; again < 2; ++again) {
            WriteFile("reread.sem", "");
            EXPECT_NO_THROW(RunPass(daemon_, state_));
        }
        EXPECT_EQ(CountLog("no event specified... "), 1) << "said once";
        EXPECT_FALSE(shown);
        // A good configuration between the cases also ends the silence: the second eventless text
        // must be reported anew.
        WriteFile("velkodar.cfg", sem + kIdleConfig);
        WriteFile("reread.sem", "");
        RunPass(daemon_, state_);
        ASSERT_EQ(daemon_.EventTable.Count(), 1);
        EXPECT_EQ(daemon_.EventTable.At(1).Name, "idle");
        fs::remove(PathOf("velkodar.log"));
    }
}

// ---- End semaphore ----

struct TEndCase {
    const char* Title;
    std::string Content; // nullptr-like: "<dir>" makes a directory
    int Code;
};

class EndSemaphoreTest : public MainLoopTest, public ::testing::WithParamInterface<TEndCase> { };

TEST_P(EndSemaphoreTest, EndsWithTheCodeOfTheFirstLine)
{
    settings_.EndSem = PathOf("end.sem");
    if (GetParam().Content == "<dir>")
        fs::create_directory(settings_.EndSem);
    else
        WriteFile("end.sem", GetParam().Content);
    EXPECT_EQ(EndCodeOfPass(), GetParam().Code);
    EXPECT_EQ(
        CountLog("request to end program with errorlevel " + std::to_string(GetParam().Code) + " by EndSemaphore."), 1);
    // Only for a file is the deletion checked; the directory case asks just for code 0 and the log
    // line.
    if (GetParam().Content != "<dir>") {
        EXPECT_FALSE(fs::exists(settings_.EndSem));
    }
}

// Blanks and tabs around the number are dropped, but the rest of the first line must be a number
// as a whole: "3x" gives 0 and not 3. Only a line feed ends the line, so "5\r7\n" is one line that
// is no number and gives 0.
INSTANTIATE_TEST_SUITE_P(Contents, EndSemaphoreTest,
    ::testing::Values(TEndCase { "NumberWithBlanks", "  3  \r\n", 3 },
        TEndCase { "NumberAndMoreLines", "7\r\n9\r\n", 7 }, TEndCase { "Letters", "abc\r\n", 0 },
        TEndCase { "DigitsThenLetters", "3x\r\n", 0 }, TEndCase { "EmptyFile", "", 0 },
        TEndCase { "TabsAroundTheNumber", "\t12\t", 12 }, TEndCase { "Unreadable", "<dir>", 0 },
        TEndCase { "CarriageReturnInsideTheLine", "5\r7\n", 0 }),
    [](const auto& param) { return std::string(param.param.Title); });

TEST_F(MainLoopTest, WildcardEndSemaphoreThatMatchesEndsWithZero)
{
    settings_.EndSem = PathOf("*.end");
    // The file says 5, yet the code is 0: with a wildcard name the content of the matching file
    // does not count.
    WriteFile("now.end", "5\r\n");
    EXPECT_EQ(EndCodeOfPass(), 0);
}

TEST_F(MainLoopTest, SemaphoreNamesThatCannotBeSearchedNeverStopThePass)
{
    // An empty name, a lone bracket, a missing directory, a pattern without a match, and a path
    // that runs through a plain file. Each is used for all four semaphore names at once.
    const std::vector<std::string> names = { "", "[", PathOf("missing/dir/x.sem"), PathOf("*.none"),
        PathOf("velkodar.log/x") };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        settings_.EndSem = name;
        settings_.CfgReadSem = name;
        daemon_.EventTable.At(1).SemPath = name;
        daemon_.EventTable.At(1).DenyPath = name;
        EXPECT_NO_THROW(RunPass(daemon_, state_));
    }
}

TEST_F(MainLoopTest, WildcardRereadSemaphoreRereadsWithoutStoppingThePass)
{
    settings_.CfgReadSem = PathOf("*.sem");
    WriteFile("x.sem", "");
    EXPECT_NO_THROW(RunPass(daemon_, state_));
    // At least one reread is required; whether x.sem is deleted is left open.
    EXPECT_GE(CountLog("config read."), 1);
}

} // namespace
