/*
 * Checks how a configuration text becomes the daemon's settings, file paths and event table. Most
 * tests hand their lines to Read or ReadEvent, which write them to a temporary file and call
 * ReadFirstConfig on the fixture's daemon_; the results are then looked up in settings_, paths_
 * and the event table. That state lives on between the reads of one test, so tables of cases also
 * show that a value is set anew and not left over from the row before. One test calls CfgRead on
 * text in memory instead, to show that parsing alone leaves the daemon untouched.
 */
#include "DaemonFixture.h"

#include "Console.h"
#include "IniFiles.h"
#include "UConfig.h"
#include "UDaemon.h"
#include "UEnd.h"
#include "UStartup.h"
#include "UVelkoBase.h"
#include "Uerror.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

class ConfigRead : public DaemonFixture {
protected:
    void SetUp() override
    {
        DaemonFixture::SetUp();
        // A read that cannot load its kill file keeps the list it finds, so the list has to start
        // empty.
        settings_.KillList.clear();
        // Batch file programs are rewritten with the help of COMSPEC; without this the results
        // would depend on the machine's environment.
        unsetenv("COMSPEC");
    }
    void TearDown() override { DaemonFixture::TearDown(); }
    // Writes the lines as a configuration with CR LF line ends and reads it.
    void Read(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& l : lines)
            text += l + "\r\n";
        WriteFile("velkodar.cfg", text);
        // The path has to be set before the read, which takes the file name from paths_. A further
        // call in the same test overwrites the same file.
        paths_.CfgPathName = PathOf("velkodar.cfg");
        ReadFirstConfig(daemon_);
    }
    // A configuration of one event with the given keys.
    void ReadEvent(const std::vector<std::string>& keys)
    {
        // The event's section header comes last, so the keys appended after it belong to event 1.
        std::vector<std::string> lines = { "[Events]", "NoOfEvents=1", "[Event 1]" };
        lines.insert(lines.end(), keys.begin(), keys.end());
        Read(lines);
    }
    // Events count from 1, as their sections do. A read replaces them, so fetch the event again
    // after each read and keep no reference across it.
    TEvent& Event(int n) { return daemon_.EventTable.At(n); }

    // As a member it is constructed before SetUp unsets the variable and destroyed after TearDown.
    EnvRestore comspec_ { "COMSPEC" };
};

TEST_F(ConfigRead, MissingSectionsGiveTheDefaults)
{
    // Only the events count and an empty event section are given, so the values below, for the
    // daemon and for the event, are defaults.
    ReadEvent({});
    EXPECT_EQ(settings_.SignTime, 0);
    EXPECT_EQ(settings_.CfgReadSem, "");
    EXPECT_EQ(settings_.EndSem, "");
    EXPECT_EQ(paths_.LogPathName, PathOf("velkodar.log"));
    EXPECT_EQ(paths_.PIDPathName, PathOf("velkodar.pid"));
    EXPECT_EQ(paths_.MissPathName, PathOf("velkodar.mis"));
    EXPECT_EQ(settings_.Editor, "tedit.exe");
    EXPECT_TRUE(settings_.CheckConfig);
    EXPECT_EQ(settings_.TextColor, 7);
    EXPECT_EQ(settings_.InfoColor, 14);
    EXPECT_EQ(settings_.WarnColor, 12);
    EXPECT_EQ(settings_.BackColor, 1);
    EXPECT_TRUE(settings_.LargeScreen);
    EXPECT_FALSE(settings_.SmallScreen);
    EXPECT_EQ(settings_.KillListFile, "kill");
    EXPECT_EQ(settings_.KillObj.KillProgram, "kill.exe");
    EXPECT_EQ(settings_.KillObj.KillParameter, "");
    EXPECT_EQ(settings_.ShutdownProgram, "shutdown.exe");
    EXPECT_FALSE(settings_.Shutdown);
    EXPECT_EQ(settings_.EmailFrom, "Velkodar 2.0beta3");
    EXPECT_TRUE(daemon_.Log.LoggingEnabled);

    ASSERT_EQ(daemon_.EventTable.Count(), 1);
    const TEvent& e = Event(1);
    EXPECT_EQ(e.Name, "default");
    EXPECT_EQ(e.Type, "f");
    EXPECT_FALSE(e.RunDaily);
    EXPECT_TRUE(e.Log);
    // The days are indexed from 1 to 7; the key Mo sets index 2 and Tu sets index 3.
    for (int d = 1; d <= 7; ++d)
        EXPECT_TRUE(e.RunOnDays[d]);
    // An absent time or date is no error and stays 0, whereas the key "Time=" with nothing after
    // it is one and gives -1.
    EXPECT_EQ(e.ETime, 0.0);
    EXPECT_EQ(e.EDate, 0.0);
    EXPECT_EQ(e.DateTimeListFile, PathOf("e1list.vkd"));
    EXPECT_FALSE(e.HasError);
}

TEST_F(ConfigRead, SignTimeIsClampedAndScreenFlagsLeaveExactlyOne)
{
    struct Case {
        std::string signtime, large, small;
        int sign;
        bool isLarge, isSmall;
    };
    // The sign time is held within 0 to 24, so -3 gives 0 and 100 gives 24; "$10" is read as
    // hexadecimal, which is 16. "x" gives the default 0 although the row before it left 5. When
    // both screen flags are set, or neither, the large screen wins.
    const std::vector<Case> cases = {
        { "-3", "False", "False", 0, true, false },
        { "100", "True", "True", 24, true, false },
        { "5", "False", "True", 5, false, true },
        { "x", "True", "False", 0, true, false },
        { "$10", "false", "TRUE", 16, false, true },
    };
    for (const auto& c : cases) {
        Read({ "[program]", "signtime=" + c.signtime, "[screen]", "LargeScreen=" + c.large, "SmallScreen=" + c.small });
        EXPECT_EQ(settings_.SignTime, c.sign) << c.signtime;
        EXPECT_EQ(settings_.LargeScreen, c.isLarge) << c.large << c.small;
        EXPECT_EQ(settings_.SmallScreen, c.isSmall) << c.large << c.small;
    }
}

TEST_F(ConfigRead, EndSemAndDirectoriesFollowThePathRules)
{
    struct Case {
        std::string value, endSem;
    };
    // Only a bare name is placed in the test directory. A value with a slash stays as written,
    // even a relative one such as "sem/stop", and an empty value stays empty and does not turn
    // into the directory itself.
    const std::vector<Case> cases = {
        { "stop.sem", PathOf("stop.sem") },
        { "/tmp/stop.sem", "/tmp/stop.sem" },
        { "sem/stop", "sem/stop" },
        { "", "" },
    };
    for (const auto& c : cases) {
        Read({ "[program]", "EndSem=" + c.value });
        EXPECT_EQ(settings_.EndSem, c.endSem) << c.value;
    }
    // These keys name directories, to which the file name is added: "rel" becomes
    // "rel/velkodar.mis". An empty value counts as a missing key.
    Read({ "[program]", "LogPath=", "PIDPath=/var/run/x", "MissPath=rel" });
    EXPECT_EQ(paths_.LogPathName, PathOf("velkodar.log"));
    EXPECT_EQ(paths_.PIDPathName, "/var/run/x/velkodar.pid");
    EXPECT_EQ(paths_.MissPathName, "rel/velkodar.mis");
}

TEST_F(ConfigRead, TimeAndDateKeysGetOneTolerantRetry)
{
    struct Case {
        std::vector<std::string> keys;
        bool hasError;
        std::string errorText;
        TDateTime time;
    };
    // A point as separator, a lone hour and "pm" are accepted, so "9:05 pm" is 21:05. A time that
    // cannot be read gives -1 and the error flag. There is one error text per event: with both
    // time and date unreadable it names EDate. A bad DoNotRunFrom marks the event but leaves its
    // good start time of 10:00 alone.
    const std::vector<Case> cases = {
        { { "Time=14.30" }, false, "", EncodeTime(14, 30, 0) },
        { { "Time=9" }, false, "", EncodeTime(9, 0, 0) },
        { { "Time=9:05 pm" }, false, "", EncodeTime(21, 5, 0) },
        { { "Time=14h30" }, true, "cannot interpret ETime", -1.0 },
        { { "Time=", "Date=01/02/2024" }, true, "cannot interpret ETime", -1.0 },
        { { "Time=x", "Date=y" }, true, "cannot interpret EDate", -1.0 },
        { { "DoNotRunFrom=25:00", "Time=10:00" }, true, "cannot interpret DoNotRunFrom", EncodeTime(10, 0, 0) },
    };
    for (const auto& c : cases) {
        ReadEvent(c.keys);
        EXPECT_EQ(Event(1).HasError, c.hasError) << c.keys[0];
        EXPECT_EQ(Event(1).ErrorText, c.errorText) << c.keys[0];
        EXPECT_DOUBLE_EQ(Event(1).ETime, c.time) << c.keys[0];
    }
}

TEST_F(ConfigRead, DatesInTheCountryOrderWithRetry)
{
    TCountrySettings dmy;
    dmy.DateOrder = 1;
    SetCountry(dmy);
    // With the day first, 24-12-2023 is 24 December; 24 could not be a month. The dashes are
    // accepted too.
    ReadEvent({ "Date=24-12-2023", "Time=10:00" });
    EXPECT_DOUBLE_EQ(Event(1).EDate, EncodeDate(2023, 12, 24));
    EXPECT_FALSE(Event(1).HasError);
    // For a daily event the date in the file does not count, even a valid one.
    ReadEvent({ "RunDaily=True", "Date=24-12-2023" });
    EXPECT_DOUBLE_EQ(Event(1).EDate, EncodeDate(2024, 3, 20)); // the day of the read
}

TEST_F(ConfigRead, EventTextKeysAreCutAndTheTypeIsOneLetter)
{
    // The type is the first character with its case kept, so "window" gives "w" and "K" stays "K";
    // an empty value gives the default "f".
    const std::vector<std::pair<std::string, std::string>> types = { { "window", "w" }, { "K", "K" }, { "", "f" },
        { "t", "t" } };
    for (const auto& [value, type] : types) {
        // A name of 40 characters is cut to its first 30.
        ReadEvent({ "Type=" + value, "Name=" + std::string(40, 'n') });
        EXPECT_EQ(Event(1).Type, type) << value;
        EXPECT_EQ(Event(1).Name, std::string(30, 'n'));
    }
}

TEST_F(ConfigRead, RepeatIntervalsAreNormalised)
{
    struct Case {
        int min, hour, day, mon;
        int eMin, eHour, eDay, eMon;
    };
    // A minute or hour interval clears day and month, and a day interval clears the month: 10, 0,
    // 2, 1 becomes 10, 0, 0, 0. Minutes and hours may stand together, as 5 and 3 do. A minute
    // value of -1 leaves all four as written, day and month included.
    const std::vector<Case> cases = {
        { 10, 0, 2, 1, 10, 0, 0, 0 },
        { 0, 0, 2, 1, 0, 0, 2, 0 },
        { 5, 3, 0, 0, 5, 3, 0, 0 },
        { 0, 0, 0, 4, 0, 0, 0, 4 },
        { -1, 0, 2, 1, -1, 0, 2, 1 },
    };
    for (const auto& c : cases) {
        ReadEvent({ "RunEveryXMin=" + std::to_string(c.min), "RunEveryXHour=" + std::to_string(c.hour),
            "RunEveryXDay=" + std::to_string(c.day), "RunEveryXMon=" + std::to_string(c.mon) });
        const TEvent& e = Event(1);
        EXPECT_EQ(std::vector<int>({ e.RunEveryXMin, e.RunEveryXHour, e.RunEveryXDay, e.RunEveryXMon }),
            std::vector<int>({ c.eMin, c.eHour, c.eDay, c.eMon }))
            << c.min << " " << c.day << " " << c.mon;
    }
}

TEST_F(ConfigRead, EventCountIsBoundedAndSectionsAreFoundByExactNumber)
{
    // The count is held within 0 to 99: 150 gives 99 events and -5 gives none.
    Read({ "[Events]", "NoOfEvents=150", "[Event 99]", "Name=last" });
    EXPECT_EQ(daemon_.EventTable.Count(), 99);
    EXPECT_EQ(Event(99).Name, "last");
    Read({ "[Events]", "NoOfEvents=-5" });
    EXPECT_EQ(daemon_.EventTable.Count(), 0);
    // Section names match without regard to case, but the number has to be written exactly, so
    // "[Event 03]" is not event 3. Event 2 has no section and still exists, with default values.
    Read({ "[Events]", "NoOfEvents=3", "[event 3]", "Name=three", "[Event 03]", "Name=not found", "[Event 1]",
        "Name=one", "Mo=yes", "Tu=false" });
    ASSERT_EQ(daemon_.EventTable.Count(), 3);
    EXPECT_EQ(Event(1).Name, "one");
    EXPECT_TRUE(Event(1).RunOnDays[2]); // "yes" is no boolean: the default
    EXPECT_FALSE(Event(1).RunOnDays[3]);
    EXPECT_EQ(Event(2).Name, "default");
    EXPECT_EQ(Event(3).Name, "three");
}

TEST_F(ConfigRead, BatchFilesRunThroughTheCommandProcessor)
{
    struct Case {
        std::string comspec, program, parameters;
        std::string eProgram, eParameters;
    };
    // A .cmd program is replaced by the last name in COMSPEC placed behind the batch file's
    // directory, and its old command line goes in quotes after "/c". The blank before the
    // parameters is written even when there are none, hence "daily.cmd " in the third row. A .btm
    // program is rewritten only when COMSPEC names 4os2.exe, and then without "/c" and quotes.
    const std::vector<Case> cases = {
        { "/usr/bin/cmd.exe", "/opt/bat/daily.cmd", "-x", "/opt/bat/cmd.exe", "/c  \"/opt/bat/daily.cmd -x\"" },
        { "C:\\OS2\\CMD.EXE", "C:\\BAT\\DAILY.CMD", "-x", "C:\\BAT/CMD.EXE", "/c  \"C:\\BAT\\DAILY.CMD -x\"" },
        { "cmd.exe", "daily.cmd", "", "/cmd.exe", "/c  \"daily.cmd \"" },
        { "/x/4os2.exe", "/opt/bat/run.btm", "-y", "/opt/bat/4os2.exe", "/opt/bat/run.btm -y" },
        { "/x/cmd.exe", "/opt/bat/run.btm", "-y", "/opt/bat/run.btm", "-y" },
        { "/x/cmd.exe", "/opt/x.cmd/tool.exe", "-q", "/opt/x.cmd/cmd.exe", "/c  \"/opt/x.cmd/tool.exe -q\"" },
        { "/x/cmd.exe", "/opt/tool", "-q", "/opt/tool", "-q" },
    };
    for (const auto& c : cases) {
        // The read looks at the variable, so it is set first; the last argument 1 lets each row
        // replace the value of the row before.
        setenv("COMSPEC", c.comspec.c_str(), 1);
        ReadEvent({ "Program=" + c.program, "Parameters=" + c.parameters });
        EXPECT_EQ(Event(1).Program, c.eProgram) << c.program;
        EXPECT_EQ(Event(1).Parameters, c.eParameters) << c.program;
    }
}

TEST_F(ConfigRead, BatchFilesAreRewrittenAlsoWithoutACommandProcessor)
{
    unsetenv("COMSPEC");
    ReadEvent({ "Program=/opt/bat/daily.cmd", "Parameters=-x" });
    EXPECT_EQ(Event(1).Program, "/opt/bat/");
    EXPECT_EQ(Event(1).Parameters, "/c  \"/opt/bat/daily.cmd -x\"");
    // With no 4os2.exe named in COMSPEC, a .btm program stays as it is.
    ReadEvent({ "Program=/opt/bat/run.btm", "Parameters=-y" });
    EXPECT_EQ(Event(1).Program, "/opt/bat/run.btm");
}

TEST_F(ConfigRead, LinesEndAtLfAsAtCrLf)
{
    for (const char* end : { "\n", "\r\n" }) {
        // One side has to be a std::string so that the texts are compared; two char pointers would
        // compare addresses.
        SCOPED_TRACE(end == std::string("\n") ? "LF" : "CR LF");
        std::string text;
        for (const char* line :
            { "[program]", "signtime=3", "[Events]", "NoOfEvents=2", "[Event 1]", "Name=one", "[Event 2]", "Name=two" })
            text += std::string(line) + end;
        // Written here and not through Read, which ends its lines with CR LF in every case.
        WriteFile("velkodar.cfg", text);
        paths_.CfgPathName = PathOf("velkodar.cfg");
        ReadFirstConfig(daemon_);
        EXPECT_EQ(settings_.SignTime, 3);
        ASSERT_EQ(daemon_.EventTable.Count(), 2);
        EXPECT_EQ(Event(1).Name, "one");
        EXPECT_EQ(Event(2).Name, "two");
    }
}

TEST_F(ConfigRead, ANextStartNoDateCanHoldPutsOnlyThatEventInError)
{
    // 2147483647 months are about 179 million years, so adding them to the start date passes year
    // 9999. The second event shows that the read goes on after the failure.
    Read({ "[Events]", "NoOfEvents=2", "[Event 1]", "Name=huge", "RunEveryXMon=2147483647", "Date=01/01/20",
        "Time=10:00", "SemPath=" + PathOf("go.sem"), "[Event 2]", "Name=daily", "RunDaily=True", "Time=11:00" });
    ASSERT_EQ(daemon_.EventTable.Count(), 2);
    EXPECT_TRUE(Event(1).HasError);
    EXPECT_EQ(Event(1).NextStartText(), "error: next start lies beyond year 9999.");
    // An event in error has no start time that could fall due, so without its semaphore it does
    // not start.
    EXPECT_FALSE(Event(1).Schedule(daemon_.Log));
    WriteFile("go.sem", "");
    EXPECT_TRUE(Event(1).Schedule(daemon_.Log)); // the semaphore still starts it
    EXPECT_FALSE(Event(2).HasError);
    EXPECT_GT(Event(2).EDateTime, Now());
}

TEST_F(ConfigRead, MailWithoutReceiverIsSwitchedOffWithAMessage)
{
    Read({ "[internet]", "EmailLog=True", "EmailFrom=me" });
    EXPECT_FALSE(settings_.EmailLog);
    EXPECT_FALSE(settings_.EmailOnEnd || settings_.EmailOnTrap || settings_.EmailOnStart);
    EXPECT_TRUE(ScreenShows("Error: no email receiver specified. Emailing disabled."));
    EXPECT_EQ(settings_.EmailFrom, "me");

    // The message of the first read is still on the screen and would spoil the check that the
    // second read shows none.
    Con().ClrScr();
    const auto before = clock_.NowMs();
    Read({ "[internet]", "EmailLog=False" });
    EXPECT_FALSE(ScreenShows("Error: no email receiver"));
    EXPECT_EQ(clock_.NowMs(), before); // no countdown

    Read({ "[internet]", "EmailOnTrap=True", "EmailTo=a@b" });
    EXPECT_TRUE(settings_.EmailOnTrap);
}

TEST_F(ConfigRead, AStoreReadGivesItsSettingsAndNoticesAndTouchesNothingElse)
{
    const auto ini = TAsciiIniFile::FromText("[program]\r\nsigntime=3\r\nEndSem=end.sem\r\n"
                                             "[internet]\r\nEmailOnEnd=True\r\n"
                                             "[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=text\r\n",
        TIniVariant::Daemon);
    // 7 differs both from the 3 in the text and from the default 0, so a write to the daemon's
    // settings would show.
    settings_.SignTime = 7;
    const TConfig config = CfgRead(ini, paths_);
    EXPECT_EQ(config.Settings.SignTime, 3);
    EXPECT_EQ(config.Settings.EndSem, PathOf("end.sem"));
    EXPECT_FALSE(config.Settings.EmailOnEnd);
    // The notice is handed back and not printed; it ends with a blank after the full stop, which
    // this exact comparison includes.
    EXPECT_EQ(config.Notices, (std::vector<std::string> { "Error: no email receiver specified. Emailing disabled. " }));
    ASSERT_EQ(config.Count, 1);
    EXPECT_EQ(config.Events[1]->Name, "text");
    EXPECT_EQ(config.Paths.CfgPathName, paths_.CfgPathName);
    EXPECT_EQ(config.Paths.LogPathName, PathOf("velkodar.log"));
    // The daemon and the console are left as they were.
    EXPECT_EQ(settings_.SignTime, 7);
    EXPECT_EQ(daemon_.EventTable.Count(), 0);
    EXPECT_FALSE(ScreenShows("Error: no email receiver"));
}

TEST_F(ConfigRead, MailCountdownKeyBecomesTheLastKey)
{
    // The key has to be waiting before the read, because the countdown after the mail message
    // takes it during the read.
    Con().PushKey('q');
    Read({ "[internet]", "EmailOnStart=True" });
    EXPECT_EQ(status_.LastKey, 'q');
}

TEST_F(ConfigRead, KillListIsKeptWhenItsFileIsGone)
{
    WriteFile("kill", "a.exe\r\nb.EXE\r\n\r\nc.com\r\n");
    Read({ "[shutdown]", "ShutdownKillListFile=" + PathOf("kill") });
    // The entries keep their case, and the blank line counts as an entry of its own; the line end
    // after the last name adds no fifth one.
    EXPECT_EQ(settings_.KillList, (std::vector<std::string> { "a.exe", "b.EXE", "", "c.com" }));
    std::filesystem::remove(PathOf("kill"));
    Read({ "[shutdown]", "ShutdownKillListFile=" + PathOf("kill") });
    EXPECT_EQ(settings_.KillList.size(), 4u);
}

TEST_F(ConfigRead, ReadReplacesEveryEventAndItsRunState)
{
    ReadEvent({ "Name=a" });
    // Run state that no configuration key sets. The second read has the same event name, yet
    // carries none of it over.
    Event(1).Paused = true;
    Event(1).LastSessID = 42;
    ReadEvent({ "Name=a" });
    EXPECT_FALSE(Event(1).Paused);
    EXPECT_EQ(Event(1).LastSessID.load(), 0);
}

TEST_F(ConfigRead, AFileThatCannotBeOpenedRaisesTheStoreError)
{
    // A directory of that name exists but cannot be read as a file, which holds for every user,
    // whatever the permissions. Read is not used because it would try to write the file.
    std::filesystem::create_directory(PathOf("velkodar.cfg"));
    paths_.CfgPathName = PathOf("velkodar.cfg");
    settings_.SignTime = 7;
    EXPECT_THROW(ReadFirstConfig(daemon_), EIniFileError);
    EXPECT_EQ(settings_.SignTime, 7); // nothing read
}

TEST_F(ConfigRead, BadNumbersAndBooleansFallBackToTheDefaults)
{
    // 99999999999 does not fit a 32-bit integer and gives the default instead of a cut-off number.
    // "TRUE" is accepted in any case, whereas "maybe" and "1" are no booleans.
    ReadEvent({ "RunEveryXMin=ten", "SemDelay=99999999999", "Log=maybe", "Related=TRUE", "Min=1" });
    EXPECT_EQ(Event(1).RunEveryXMin, 0);
    EXPECT_EQ(Event(1).SemDelay, 0);
    EXPECT_TRUE(Event(1).Log);
    EXPECT_TRUE(Event(1).Related);
    EXPECT_FALSE(Event(1).Min);
}

TEST_F(ConfigRead, TraceLinesFollowTheDebugLevel)
{
    // Trace lines end with LF CR, the reverse of the CR LF in the configuration files.
    const std::string entry = "Entry: CfgRead\n\r";
    const std::string kill = "  cannot load KillListFile from file kill\n\r";
    const std::string proof = "Entry: CfgReadProof\n\r";
    const std::string proofDone = "Done: CfgReadProof\n\rEntry: CfgReadProofEvents\n\rDone: CfgRead\n\r";
    const std::string paths = "  LogPathName=" + PathOf("velkodar.log") +
        "\n\r  PIDPathName=" + PathOf("velkodar.pid") + "\n\r  MissPathName=" + PathOf("velkodar.mis") + "\n\r";
    // The steps are split in three because the kill list and path lines fall between them.
    const std::string steps1 = "  creating instance for config file\n\r  reading global settings...\n\r";
    const std::string steps2 = "  reading no of events\n\r  reading events...\n\r";
    const std::string steps3 = "  destroying instance of config file\n\r";
    // Nothing follows "points to" because SetUp has unset COMSPEC.
    const std::string proofSteps = "COMPSEC points to \n\rproofing email feature\n\r";
    // Each level repeats the lines of the one below and adds its own where they occur: level 2 the
    // steps, level 3 the three paths. The kill list line is there from level 1 on, since no file
    // "kill" exists.
    const std::vector<std::pair<int, std::string>> cases = {
        { 0, "" },
        { 1, entry + kill + proof + proofDone },
        { 2, entry + steps1 + kill + steps2 + steps3 + proof + proofSteps + proofDone },
        { 3, entry + steps1 + kill + steps2 + paths + steps3 + proof + proofSteps + proofDone },
    };
    for (const auto& [level, expected] : cases) {
        DebugTrace().DebugLevel = level;
        const std::string out = TraceOf([this] { Read({ "[Events]", "NoOfEvents=0" }); });
        // Switched off before the check, so that nothing after the captured read is traced.
        DebugTrace().DebugLevel = 0;
        EXPECT_EQ(out, expected) << level;
    }
}

} // namespace
