#include "test_event_helpers.h"

#include "Uerror.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

TEST(EventRecord, CreatedWithItsDefaults)
{
    const TEvent e;
    EXPECT_EQ(e.LastStart, 0.0);
    EXPECT_EQ(e.Name, "<no name>");
    EXPECT_EQ(e.Type, "f");
    // Date, time and next start begin at -1, as 0.0 would be a valid date and midnight a valid
    // time.
    EXPECT_EQ(e.EDate, -1.0);
    EXPECT_EQ(e.ETime, -1.0);
    EXPECT_EQ(e.EDateTime, -1.0);
    EXPECT_TRUE(e.EDateTimeList.empty());
    EXPECT_EQ(e.LastSessID.load(), 0);
    for (int d = 1; d <= 7; ++d)
        EXPECT_TRUE(e.RunOnDays[static_cast<std::size_t>(d)]) << d;
    EXPECT_EQ(e.RunEveryXMin + e.RunEveryXHour + e.RunEveryXDay + e.RunEveryXMon, 0);
    EXPECT_TRUE(e.RunDaily);
    EXPECT_TRUE(e.Log);
    EXPECT_FALSE(e.RunSemOnly || e.RunAtStartup || e.RunAtEnd || e.Unmissable || e.SemSeen || e.DelSemAfterStart ||
        e.RunAtMonUltimo || e.Related || e.Paused || e.HasError || e.notime || e.Min);
    EXPECT_EQ(e.DoNotRunFrom, 0.0);
    EXPECT_EQ(e.DoNotRunUntil, 0.0);
    EXPECT_EQ(e.SemDelay, 0);
    EXPECT_TRUE(e.Program.empty() && e.Parameters.empty() && e.SemPath.empty() && e.DenyPath.empty() &&
        e.ErrorText.empty() && e.DateTimeListFile.empty());
}

class ProofConfigTest : public EventFixture {
protected:
    void SetUp() override
    {
        EventFixture::SetUp();
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* etc = std::getenv("ETC"))
            savedEtc_ = etc;
    }
    void TearDown() override
    {
        // A variable that was not set has to be removed again. Setting it to an empty text would
        // not be the same.
        if (savedEtc_)
            setenv("ETC", savedEtc_->c_str(), 1);
        else
            unsetenv("ETC");
        EventFixture::TearDown();
    }
    std::optional<std::string> savedEtc_;
};

TEST_F(ProofConfigTest, NoAllowedWeekdayPausesTheEventUnlessSemaphoreOnly)
{
    TEvent e;
    e.RunOnDays.fill(false);
    e.ProofConfig();
    EXPECT_TRUE(e.HasError);
    EXPECT_TRUE(e.Paused);
    EXPECT_EQ(e.ErrorText, "every weekday is false.");

    // With semaphore-only the weekdays play no part, so having none allowed is no error.
    TEvent sem;
    sem.RunOnDays.fill(false);
    sem.RunSemOnly = true;
    sem.ProofConfig();
    EXPECT_FALSE(sem.HasError);
    EXPECT_FALSE(sem.Paused);

    TEvent one;
    one.RunOnDays.fill(false);
    // A single allowed day is enough; 7 is the last valid index.
    one.RunOnDays[7] = true;
    one.ProofConfig();
    EXPECT_FALSE(one.HasError);
}

TEST_F(ProofConfigTest, NextStartIsDatePlusTimeAlsoWhenMissing)
{
    TEvent e;
    e.ProofConfig();
    // The sum is formed even from unset values: -1 for the date plus -1 for the time.
    EXPECT_EQ(e.EDateTime, -2.0);
    e.EDate = At(2024, 3, 20);
    e.ETime = EncodeTime(10, 30, 0);
    e.ProofConfig();
    EXPECT_EQ(Ms(e.EDateTime), Ms(At(2024, 3, 20, 10, 30)));
}

TEST_F(ProofConfigTest, ListFileIsLookedUpLikeTheConfigurationFile)
{
    std::filesystem::create_directory(PathOf("etc"));
    WriteFile("etc/e3list.vkd", "03/22/24 07:00:00\r\n03/25/24 09:00:00\r\n");
    setenv("ETC", PathOf("etc").c_str(), 1);
    TEvent e;
    e.DateTimeListFile = "e3list.vkd";
    e.ProofConfig();
    // The bare name is replaced by the full path at which the file was found.
    EXPECT_EQ(e.DateTimeListFile, PathOf("etc") + "/e3list.vkd");
    EXPECT_EQ(e.EDateTimeList, (std::vector<std::string> { "03/22/24 07:00:00", "03/25/24 09:00:00" }));

    // ETC still points to the directory with the two-line file, so a list of one line proves that
    // this nearer copy is found first.
    WriteFile("e3list.vkd", "03/23/24 08:00:00\r\n");
    TEvent here;
    here.DateTimeListFile = "e3list.vkd";
    here.ProofConfig();
    EXPECT_EQ(here.EDateTimeList, std::vector<std::string> { "03/23/24 08:00:00" });

    TEvent full;
    full.DateTimeListFile = PathOf("etc/e3list.vkd");
    full.ProofConfig();
    EXPECT_EQ(full.EDateTimeList.size(), 2u);
}

TEST_F(ProofConfigTest, MissingEmptyOrUnreadableListGivesAnEmptyListWithoutError)
{
    std::filesystem::create_directory(PathOf("adir"));
    unsetenv("ETC");
    // No name, a name found nowhere and a directory, which can be opened but not read as a file.
    // Each must also clear the entry left over from before, or old moments would go on starting
    // the event.
    for (const std::string name : { "", "e9list.vkd", "adir" }) {
        TEvent e;
        e.DateTimeListFile = name;
        e.EDateTimeList = { "left over" };
        e.ProofConfig();
        EXPECT_TRUE(e.EDateTimeList.empty()) << name;
        EXPECT_FALSE(e.HasError) << name;
        EXPECT_TRUE(e.ErrorText.empty()) << name;
    }
}

// The debug trace goes to a file for the test.
class EventTrace : public EventFixture {
protected:
    void SetUp() override
    {
        EventFixture::SetUp();
        file_ = std::fopen(PathOf("trace.txt").c_str(), "wb");
        ASSERT_NE(file_, nullptr);
        // The trace gets only the descriptor, so file_ has to stay open as long as the trace may
        // write.
        DebugTrace().StdErr->Handle = fileno(file_);
    }
    void TearDown() override
    {
        // Standard error is put back before the file is closed; otherwise the trace would be left
        // with a closed descriptor.
        DebugTrace().StdErr->Handle = 2;
        std::fclose(file_);
        EventFixture::TearDown();
    }
    std::string Traced() const { return ReadFile("trace.txt"); }
    std::FILE* file_ = nullptr;
};

TEST_F(EventTrace, NothingBelowTheLevel)
{
    DebugTrace().DebugLevel = 0;
    SetNow(At(2024, 3, 20, 10));
    auto e = Plain(At(2024, 3, 1, 10));
    e->RunDaily = true;
    // The forbidden time from 09:00 to 11:00 surrounds the clock's 10:00, so the computation
    // passes through steps that do trace at higher levels.
    e->DoNotRunFrom = EncodeTime(9, 0, 0);
    e->DoNotRunUntil = EncodeTime(11, 0, 0);
    e->ProofConfig();
    e->UpdateNextStart();
    e->Schedule(daemon_.Log);
    EXPECT_EQ(Traced(), "");
}

TEST_F(EventTrace, ProofConfigAtLevelOne)
{
    DebugTrace().DebugLevel = 1;
    TEvent e;
    e.Name = "Nightly";
    e.RunOnDays.fill(false);
    e.DateTimeListFile = "/proc/self/mem"; // a file whose read fails at offset 0
    // The weekday error does not end the proof. The list is still read, and its failure adds a
    // second message.
    e.ProofConfig();
    EXPECT_EQ(Traced(),
        "Entry: TEvent.ProofConfig\n\r  error: every weekday is false!\n\r"
        " error reading DateTimeListFile /proc/self/mem"
        " for Event Nightly\n\r"
        "Done: TEvent.ProofConfig\n\r");
}

TEST_F(EventTrace, PausedScheduleAtLevelTwo)
{
    DebugTrace().DebugLevel = 2;
    auto e = Plain(At(2024, 3, 20, 10));
    e->Paused = true;
    e->Schedule(daemon_.Log);
    // A paused event leaves Schedule at once, so there is no line for its end.
    EXPECT_EQ(Traced(), "Entry: TEvent.Schedule\n\r  Event is paused.\n\r");
}

TEST_F(EventTrace, ComputationLinesAtLevelThree)
{
    DebugTrace().DebugLevel = 3;
    SetCountry(Settings24('/', 0, true));
    SetNow(At(2024, 3, 20, 10));
    auto e = Plain(At(2024, 3, 20, 23));
    e->Name = "Hourly";
    e->RunEveryXHour = 1;
    e->EDateTimeList = { "bad" };
    // This forbidden time runs over midnight, and 23:00 lies inside it.
    e->DoNotRunFrom = EncodeTime(22, 0, 0);
    e->DoNotRunUntil = EncodeTime(6, 0, 0);
    e->RunSemOnly = true;
    e->UpdateNextStart();
    const std::string text = Traced();
    EXPECT_EQ(text.find("Entry: TEvent.CalcNextDateTime"), std::string::npos); // semaphore-only: silent
    EXPECT_NE(text.find("Entry: TEvent.ProofDateTime, Event Hourly\n\r  entry DoNotRun\n\r"), std::string::npos);
    EXPECT_NE(text.find("  23:00:00 still forbidden time.\n\r"), std::string::npos);
    EXPECT_NE(text.find("Done: TEvent.ProofDateTime, EDateTime= 03/20/24 23:00:00\n\r"), std::string::npos);

    std::fflush(file_);
    e->RunSemOnly = false;
    // An event in error or semaphore-only would keep its moment and skip the lines expected below.
    e->HasError = false;
    e->DoNotRunFrom = 0.0;
    // From 23:00 the hourly steps reach 00:00, still before 00:30, and then 01:00. ETime follows
    // the new start.
    e->CalcNextDateTime(At(2024, 3, 21, 0, 30));
    // The trace file keeps growing, so the text of the first part is cut off by its length.
    const std::string calc = Traced().substr(text.size());
    EXPECT_EQ(calc,
        "Entry: TEvent.CalcNextDateTime, Hourly followTime=03/21/24 00:30:00\n\r"
        "  RunEveryX...\n\r"
        "  before: EDateTime=03/20/24 23:00:00 ETime=23:00:00\n\r"
        "  after: EDateTime=03/21/24 01:00:00 ETime=01:00:00\n\r"
        "  EDateTimeList\n\r"
        "  reading line 0 content=bad\n\r"
        "  cannot convert this line, ignoring\n\r"
        "Done: TEvent.CalcNextDateTime, EDateTime=03/21/24 01:00:00\n\r");
}

TEST_F(EventTrace, DueTestLinesAtLevelThree)
{
    DebugTrace().DebugLevel = 3;
    SetCountry(Settings24());
    // Only hour and minute are compared with the event's, besides the date, so the four seconds do
    // not matter.
    SetNow(At(2024, 3, 20, 10, 0, 4));
    auto e = Plain(At(2024, 3, 20, 10));
    e->Name = "Job";
    EXPECT_TRUE(e->Schedule(daemon_.Log));
    EXPECT_EQ(Traced(),
        "Entry: TEvent.Schedule\n\r"
        "  Event Job, EDateTime=03/20/24 10:00:00 now=03/20/24 10:00:04\n\r"
        "  hNow = 10 mNow = 0\n\r"
        "  hEvent = 10 mEvent = 0\n\r"
        "  yearNow=2024 monthNow=3 dayNow=20\n\r"
        "  yearEvent=2024 monthEvent=3 dayEvent=20\n\r"
        "  RunSemOnly=false\n\r"
        "  notime=false\n\r"
        "  result=true\n\r"
        "Done: TEvent.Schedule\n\r");
}

// ---- the table

class EventTableTest : public EventFixture {
protected:
    static TEventSlots TableOf(const std::vector<std::string>& names)
    {
        TEventSlots table;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Events are numbered from 1, so slot 0 stays empty.
            table[i + 1] = std::make_unique<TEvent>();
            table[i + 1]->Name = names[i];
        }
        return table;
    }
};

TEST_F(EventTableTest, ReplaceSwapsTheWholeTable)
{
    daemon_.EventTable.Replace(TableOf({ "a", "b" }), 2);
    ASSERT_EQ(daemon_.EventTable.Count(), 2);
    EXPECT_EQ(daemon_.EventTable.At(2).Name, "b");
    daemon_.EventTable.Replace(TableOf({ "c" }), 1);
    EXPECT_EQ(daemon_.EventTable.Count(), 1);
    EXPECT_EQ(daemon_.EventTable.At(1).Name, "c");
    EXPECT_EQ(daemon_.EventTable.Get(2), nullptr);
    // The given count is limited to the range from 0 to MaxEvents: 150 becomes MaxEvents and -3
    // becomes 0.
    daemon_.EventTable.Replace(TableOf({}), 150);
    EXPECT_EQ(daemon_.EventTable.Count(), MaxEvents);
    daemon_.EventTable.Replace(TableOf({}), -3);
    EXPECT_EQ(daemon_.EventTable.Count(), 0);
}

TEST_F(EventTableTest, AppendToAFullTableKeepsItsEvents)
{
    std::vector<std::string> names;
    for (int n = 1; n < MaxEvents; ++n)
        names.push_back("ev" + std::to_string(n));
    daemon_.EventTable.Replace(TableOf(names), MaxEvents - 1);
    TEvent* last = daemon_.EventTable.Append(std::make_unique<TEvent>());
    ASSERT_NE(last, nullptr);
    last->Name = "last";
    EXPECT_EQ(daemon_.EventTable.Append(std::make_unique<TEvent>()), nullptr);
    EXPECT_EQ(daemon_.EventTable.Count(), MaxEvents);
    EXPECT_EQ(daemon_.EventTable.At(MaxEvents).Name, "last");
}

TEST_F(EventTableTest, FindByNameIgnoresAsciiCaseOnly)
{
    // Five slots are filled but the count is 4, which puts the last name out of reach. Of the two
    // names that differ only in case, the first is found. Bytes beyond ASCII must match exactly,
    // and 0 means not found.
    daemon_.EventTable.Replace(TableOf({ "Backup", "nightly JOB", "backup", "\xc4rger", "hidden" }), 4);
    EXPECT_EQ(daemon_.EventTable.Find("BACKUP"), 1);
    EXPECT_EQ(daemon_.EventTable.Find("Nightly Job"), 2);
    EXPECT_EQ(daemon_.EventTable.Find("\xc4rger"), 4);
    EXPECT_EQ(daemon_.EventTable.Find("\xe4rger"), 0);
    EXPECT_EQ(daemon_.EventTable.Find("Backup "), 0);
    EXPECT_EQ(daemon_.EventTable.Find("hidden"), 0); // beyond the count
    EXPECT_EQ(daemon_.EventTable.Find(""), 0);
}

TEST_F(EventTableTest, WriteBackByNameDoesNotMeetAReplacement)
{
    std::atomic<bool> stop { false };
    std::atomic<int> found { 0 };
    std::thread starter([&] {
        while (!stop) {
            // Looking up the event and writing to it must be one step under the table's
            // protection. Otherwise Replace could destroy the event while the callback still
            // writes to it.
            daemon_.EventTable.WithEvent("job", [&](TEvent& event) {
                event.LastSessID = 42;
                event.SemSeen = false;
                ++found;
            });
        }
    });
    // The loop runs beyond 2000 rounds if needed, so that a thread that starts late still gets its
    // first hit.
    for (int round = 0; round < 2000 || found == 0; ++round) {
        daemon_.EventTable.Replace(TableOf({ "other", "Job", "third" }), 3);
        // Moves "Job" from slot 2 to slot 1, so a number remembered from an earlier lookup would
        // point to another event.
        daemon_.EventTable.Swap(1, 2);
    }
    // The thread ends only on this flag, so join would wait forever without it.
    stop = true;
    starter.join();
    EXPECT_GT(found, 0);
}

} // namespace
