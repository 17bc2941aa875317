// The unmissable-events file: written at start and end, read at start to make up missed starts.
#include "DaemonFixture.h"

#include "Console.h"
#include "DateText.h"
#include "DateUtils.h"
#include "UDaemon.h"
#include "UMissed.h"
#include "UVelkoBase.h"

#include <algorithm>
#include <filesystem>

namespace {

// Now in every test: 20 March 2024, 10:00:00.
const TDateTime kNow = EncodeDate(2024, 3, 20) + EncodeTime(10, 0, 0);
// Both moments lie on the same day as kNow: kPast is 09:00 and kFuture is 12:30, so a start is
// either one hour missed or two and a half hours ahead.
const TDateTime kPast = kNow - EncodeTime(1, 0, 0);
const TDateTime kFuture = kNow + EncodeTime(2, 30, 0);

// The defaults describe an unmissable, unpaused event whose next start is still ahead, so a test
// names only what differs from that.
struct TEventSetup {
    std::string Name;
    TDateTime Next = kFuture;
    bool Unmissable = true;
    bool SemOnly = false;
    bool Paused = false;
};

class UnmissableFile : public DaemonFixture {
protected:
    // Kill events start in the calling thread: each start of one logs "no session ID".
    void SetEvents(const std::vector<TEventSetup>& setups)
    {
        std::array<std::unique_ptr<TEvent>, MaxEvents + 1> table;
        int n = 0;
        for (const auto& setup : setups) {
            auto event = std::make_unique<TEvent>();
            event->Name = setup.Name;
            event->Type = "k";
            event->Program = setup.Name;
            event->EDateTime = setup.Next;
            event->Unmissable = setup.Unmissable;
            event->RunSemOnly = setup.SemOnly;
            event->Paused = setup.Paused;
            table[++n] = std::move(event);
        }
        daemon_.EventTable.Replace(std::move(table), n);
    }
    void ProofFile()
    {
        ProofUnmissableEvents(StartsOf(daemon_), daemon_.Settings, daemon_.Paths.MissPathName, daemon_.CheckBreak);
    }
    int CountLog(const std::string& text) const
    {
        const auto texts = LogTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
    int Starts() const { return CountLog("cannot kill event: no session ID."); }
    static std::string Line(const std::string& name, TDateTime moment)
    {
        return name + ";" + DaemonDateTimeText(moment) + "\r\n";
    }
};

TEST_F(UnmissableFile, FirstStartWithoutFileLogsCreatesAndStartsNothing)
{
    SetEvents({ { "future" }, { "past", kPast }, { "plain", kFuture, false }, { "semonly", kFuture, true, true },
        { "unset", -1.0 }, { "paused", kFuture, true, false, true } });
    ProofFile();
    EXPECT_EQ(LogTexts().front(), "cannot open unmissable-file: " + paths_.MissPathName);
    EXPECT_EQ(ReadFile("velkodar.log").front(), '!');
    EXPECT_EQ(Starts(), 0);
    EXPECT_EQ(ReadFile("velkodar.mis"), Line("future", kFuture) + Line("paused", kFuture));
    EXPECT_EQ(CountLog("written umissable events to: " + paths_.MissPathName + " ok."), 1);
}

TEST_F(UnmissableFile, MissedMomentsStartOnceEachAndTwoLinesStartTwice)
{
    SetEvents({ { "backup", kFuture }, { "report", kFuture }, { "later", kFuture } });
    WriteFile("velkodar.mis",
        Line("backup", kPast) + Line("report", kPast - 3.0) + Line("backup", kPast) + Line("later", kNow + 1.0) +
            Line("gone", kPast));
    const auto before = clock_.NowMs();
    ProofFile();
    EXPECT_EQ(CountLog("found missed event: backup starting it..."), 2);
    EXPECT_EQ(CountLog("found missed event: report starting it..."), 1);
    EXPECT_EQ(CountLog("found missed event: later starting it..."), 0);
    EXPECT_EQ(CountLog("found missed event: gone starting it..."), 0);
    EXPECT_EQ(Starts(), 3);
    EXPECT_EQ(clock_.NowMs() - before, 3000); // one second after each start
    EXPECT_TRUE(ScreenShows("  found missed event: backup starting it..."));
    // The rewrite holds the next starts of now, not the old moments.
    EXPECT_EQ(ReadFile("velkodar.mis"), Line("backup", kFuture) + Line("report", kFuture) + Line("later", kFuture));
}

TEST_F(UnmissableFile, FoundMissedEventIsLoggedAlsoWithLoggingOff)
{
    SetEvents({ { "backup" } });
    WriteFile("velkodar.mis", Line("backup", kPast));
    daemon_.Log.LoggingEnabled = false;
    ProofFile();
    EXPECT_EQ(CountLog("found missed event: backup starting it..."), 1);
    EXPECT_EQ(CountLog("written umissable events to: " + paths_.MissPathName + " ok."), 0);
}

TEST_F(UnmissableFile, RenamedEventNoLongerMatchesAndItsLineIsDropped)
{
    SetEvents({ { "Nightly Backup" } });
    WriteFile("velkodar.mis", Line("nightly backup", kPast) + Line("Nightly Backup ", kPast));
    ProofFile();
    EXPECT_EQ(Starts(), 0);
    EXPECT_EQ(ReadFile("velkodar.mis"), Line("Nightly Backup", kFuture));
}

TEST_F(UnmissableFile, MidnightIsWrittenAsADateAloneAndReadBackAsMidnight)
{
    SetEvents({ { "midnight", EncodeDate(2024, 3, 21) } });
    WriteUnmissableEvents(paths_.MissPathName, daemon_.EventTable, daemon_.Log);
    EXPECT_EQ(ReadFile("velkodar.mis"), "midnight;03/21/24\r\n");
    // Today's midnight has passed at 10:00.
    WriteFile("velkodar.mis", "midnight;03/20/24\r\n");
    ProofFile();
    EXPECT_EQ(Starts(), 1);
}

TEST_F(UnmissableFile, BadLinesGiveTheConversionMessageAndTheRestIsRead)
{
    SetEvents({ { "a" }, { "a;b" }, { "ok" } });
    TCountrySettings german;
    german.DateOrder = 1;
    german.DateSeparator = '.';
    german.Clock24 = true;
    SetCountry(german);
    const std::string germanLine = Line("ok", kPast);
    SetCountry(TCountrySettings {});
    // A changed date format, a name cut at its first ";", a moment that is no date.
    WriteFile("velkodar.mis", germanLine + Line("a;b", kPast) + "ok;yesterday\r\n" + Line("ok", kPast));
    const auto before = clock_.NowMs();
    ProofFile();
    int messages = 0;
    for (const auto& line : ScreenLines())
        messages += line == "  Error while converting a line from velkodar.mis." ? 1 : 0;
    EXPECT_EQ(messages, 3);
    EXPECT_EQ(CountLog("found missed event: ok starting it..."), 1);
    EXPECT_EQ(clock_.NowMs() - before, 4000);
}

TEST_F(UnmissableFile, LineWithoutSemicolonStandsForNoEvent)
{
    SetEvents({ { "" } });
    WriteFile("velkodar.mis", DaemonDateTimeText(kPast) + "\r\nnot a date\r\n");
    ProofFile();
    EXPECT_EQ(Starts(), 0);
    int messages = 0;
    for (const auto& line : ScreenLines())
        messages += line == "  Error while converting a line from velkodar.mis." ? 1 : 0;
    EXPECT_EQ(messages, 1); // only the line that does not convert
}

TEST_F(UnmissableFile, DebugLevelTwoShowsEachLineOnTheConsole)
{
    SetEvents({ { "x" } });
    WriteFile("velkodar.mis", "x;03/21/24\r\n");
    DebugTrace().DebugLevel = 2;
    ProofFile();
    DebugTrace().DebugLevel = 0;
    EXPECT_TRUE(ScreenShows("ReadUmissableFile s1 >x< s2 >03/21/24<"));
}

TEST_F(UnmissableFile, FileThatCannotBeCreatedIsLoggedAndNothingElseChanges)
{
    SetEvents({ { "x" } });
    paths_.MissPathName = PathOf("missing/velkodar.mis");
    WriteUnmissableEvents(paths_.MissPathName, daemon_.EventTable, daemon_.Log);
    EXPECT_EQ(CountLog("cannot create unmissable file: " + paths_.MissPathName), 1);
    EXPECT_FALSE(std::filesystem::exists(paths_.MissPathName));
}

TEST_F(UnmissableFile, NoEventLeavesAnEmptyFile)
{
    WriteFile("velkodar.mis", Line("old", kPast));
    WriteUnmissableEvents(paths_.MissPathName, daemon_.EventTable, daemon_.Log);
    EXPECT_TRUE(std::filesystem::exists(PathOf("velkodar.mis")));
    EXPECT_EQ(ReadFile("velkodar.mis"), "");
}

TEST_F(UnmissableFile, FindEventExactComparesCapitalsAndBlanks)
{
    // "Backup" stands at positions 1 and 4, and the search returns the first. Position 0 means not
    // found, as for "BACKUP" or the mere beginning "Back".
    SetEvents({ { "Backup" }, { "backup" }, { "Backup " }, { "Backup" } });
    const std::vector<std::pair<std::string, int>> cases = { { "Backup", 1 }, { "backup", 2 }, { "Backup ", 3 },
        { "BACKUP", 0 }, { "", 0 }, { "Back", 0 } };
    for (const auto& [name, position] : cases)
        EXPECT_EQ(FindEventExact(daemon_.EventTable, name), position) << '"' << name << '"';
}

} // namespace
