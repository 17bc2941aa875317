// The main loop's idle wait: its length, its marks, and what ends it early.
#include "MainLoopFixture.h"

#include "FileWatch.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

struct TWaitEndCase {
    int StartMs; // into the minute 10:00
    int WaitMs;
};

class IdleWaitEndTest : public MainLoopTest, public ::testing::WithParamInterface<TWaitEndCase> { };

TEST_P(IdleWaitEndTest, EndsAfterSixSecondsOrAtTheNextMinutesStart)
{
    clock_.Set(AtMs(Today(10, 0), GetParam().StartMs));
    const auto before = clock_.NowMs();
    ShowActivity(daemon_);
    EXPECT_EQ(clock_.NowMs() - before, GetParam().WaitMs);
}

INSTANTIATE_TEST_SUITE_P(Moments, IdleWaitEndTest,
    ::testing::Values(TWaitEndCase { 0, 6000 }, TWaitEndCase { 30000, 6000 }, TWaitEndCase { 54000, 6000 },
        TWaitEndCase { 57500, 2500 }, TWaitEndCase { 59999, 1 }));

TEST_F(MainLoopTest, ActivityMarksComeAtTheirTicks)
{
    std::vector<std::pair<std::int64_t, std::string>> shown;
    const auto start = clock_.NowMs();
    clock_.OnSleep([&](TTestClock& c) { shown.emplace_back(c.NowMs() - start, Con().LineText(4).substr(70, 1)); });
    ShowActivity(daemon_);
    clock_.OnSleep({});
    const std::vector<std::pair<std::int64_t, std::string>> expected { { 1500, "|" }, { 3000, "/" }, { 4500, "-" },
        { 6000, "\\" } };
    EXPECT_EQ(shown, expected); // each mark is drawn once its moment is reached, and no wake-up in between
    EXPECT_EQ(Con().LineText(4).substr(70, 2), "\\]");
}

TEST_F(MainLoopTest, MarksAfterTheMinutesStartAreLeftOut)
{
    clock_.Set(AtMs(Today(10, 0), 57000));
    int wakes = 0;
    clock_.OnSleep([&](TTestClock&) { ++wakes; });
    ShowActivity(daemon_);
    clock_.OnSleep({});
    EXPECT_EQ(wakes, 2); // tick 15, then the minute's start
    EXPECT_EQ(Con().LineText(4).substr(70, 1), "/");
}

TEST_F(MainLoopTest, WithoutATerminalTheWaitHasNoMarksAndNoKeys)
{
    std::string plain;
    Con().UseBackend(MakePlainBackend([&](const std::string& text) {
        plain += text;
        return true;
    }));
    Con().PushKey('x');
    int wakes = 0;
    clock_.OnSleep([&](TTestClock&) { ++wakes; });
    const auto before = clock_.NowMs();
    ShowActivity(daemon_);
    clock_.OnSleep({});
    Con().UseMemoryBackend();
    EXPECT_EQ(clock_.NowMs() - before, 6000);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(status_.LastKey, ' ');
}

TEST_F(MainLoopTest, AKeyTypedDuringTheWaitEndsItAtOnce)
{
    const auto before = clock_.NowMs();
    clock_.At(AtMs(Now(), 2345), [] { Con().PushKey('x'); });
    ShowActivity(daemon_);
    EXPECT_EQ(status_.LastKey, 'x');
    EXPECT_EQ(clock_.NowMs() - before, 2345);
}

TEST_F(MainLoopTest, AWatchedFileBringsTheNextPassForward)
{
    ReadConfig("[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\nRunSemOnly=True\r\nSemPath=" + PathOf("go.sem") +
        "\r\n");
    settings_.CheckConfig = true;
    settings_.CfgReadSem = PathOf("reread.now");
    settings_.EndSem = PathOf("end.now");
    TFileWatch watch;
    for (const std::string name : { "go.sem", "reread.now", "end.now", "velkodar.cfg" }) {
        SCOPED_TRACE(name);
        const std::string before = ReadFile(name);
        const auto start = clock_.NowMs();
        clock_.At(AtMs(Now(), 1700), [this, name] { WriteFile(name, "x"); });
        ShowActivity(daemon_, &watch);
        EXPECT_EQ(clock_.NowMs() - start, 1700);
        if (name == "velkodar.cfg")
            WriteFile(name, before);
        else
            fs::remove(PathOf(name));
        watch.TakeChange(); // the name going counts too
    }
    settings_.CheckConfig = false;
    const auto start = clock_.NowMs();
    clock_.At(AtMs(Now(), 1700), [this] { WriteFile("velkodar.cfg", ReadFile("velkodar.cfg")); });
    ShowActivity(daemon_, &watch);
    EXPECT_EQ(clock_.NowMs() - start, 6000); // the configuration is watched only with CheckConfig
}

TEST_F(MainLoopTest, AWatchedPatternInAWildcardDirectoryEndsTheWait)
{
    fs::create_directory(PathOf("d1"));
    ReadConfig("[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\nRunSemOnly=True\r\nSemPath=" +
        PathOf("d*/a?.sem") + "\r\n");
    TFileWatch watch;
    const auto before = clock_.NowMs();
    clock_.At(AtMs(Now(), 800), [this] { WriteFile("d1/other.txt", "x"); });
    clock_.At(AtMs(Now(), 1200), [this] { WriteFile("d1/a7.sem", ""); });
    ShowActivity(daemon_, &watch);
    EXPECT_EQ(clock_.NowMs() - before, 1200); // the file of another name did not end it
}

// A semaphore directory that goes and comes again, or a new one that a wildcard directory part
// matches: the directory's change ends the wait, and the next wait sees the semaphore made in it.
struct TSemDirCase {
    const char* Label;
    const char* SemPath;
    std::function<void()> Change;
    const char* Semaphore;
};

TEST_F(MainLoopTest, ASemaphoreDirectoryThatGoesOrComesIsWatchedAgain)
{
    const std::vector<TSemDirCase> cases = {
        { "renamed away and made again", "semdir/go.sem",
            [this] {
                fs::rename(PathOf("semdir"), PathOf("semdir.old"));
                fs::create_directory(PathOf("semdir"));
            },
            "semdir/go.sem" },
        { "a new match of a wildcard directory", "d*/go.sem", [this] { fs::create_directory(PathOf("d2")); },
            "d2/go.sem" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        fs::create_directory(PathOf("semdir"));
        fs::create_directory(PathOf("d1"));
        ReadConfig("[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\nRunSemOnly=True\r\nSemPath=" +
            PathOf(c.SemPath) + "\r\n");
        TFileWatch watch;
        auto start = clock_.NowMs();
        clock_.At(AtMs(Now(), 500), c.Change);
        ShowActivity(daemon_, &watch);
        EXPECT_EQ(clock_.NowMs() - start, 500);
        start = clock_.NowMs();
        clock_.At(AtMs(Now(), 1200), [this, &c] { WriteFile(c.Semaphore, ""); });
        ShowActivity(daemon_, &watch);
        EXPECT_EQ(clock_.NowMs() - start, 1200);
        for (const char* made : { "semdir", "semdir.old", "d1", "d2" })
            fs::remove_all(PathOf(made));
        clock_.Advance(60000);
    }
}

TEST_F(MainLoopTest, WithoutNotificationsThePassesStillComeEverySixSeconds)
{
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::int64_t> passes;
    const auto start = clock_.NowMs();
    // Each idle wait wakes first at its tick 15, 1.5 s after its pass.
    clock_.OnSleep([&](TTestClock& c) {
        if (std::this_thread::get_id() == mainThread && (c.NowMs() - start) % 6000 == 1500)
            passes.push_back((c.NowMs() - start) / 6000);
        if (c.NowMs() - start >= 30000)
            Con().PushKey('q');
    });
    WriteFile("late.sem", ""); // no watch can see a file made before the wait
    Schedule(daemon_, state_);
    clock_.OnSleep({});
    EXPECT_EQ(passes, (std::vector<std::int64_t> { 0, 1, 2, 3, 4 }));
}

TEST_F(MainLoopTest, ADueEventStartsAtTheMinutesStart)
{
    ReadConfig("[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=tick\r\nType=k\r\nProgram=tick\r\n"
               "RunDaily=True\r\nTime=10:01 am\r\n");
    clock_.Set(AtMs(Today(10, 0), 57500));
    state_.PreviousPassMs = RealNowMs();
    clock_.At(AtMs(Today(10, 1), 10), [] { Con().PushKey('q'); });
    Schedule(daemon_, state_);
    const auto lines = RawLogLines("VKD cannot kill event: no session ID.");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(9, 8), "10:01:00");
}

} // namespace
