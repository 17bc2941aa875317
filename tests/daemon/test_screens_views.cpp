// The daemon's full-window screens: the one-event view, the key help, the internal settings and
// the usage text, read from the memory console.
#include "ScreensFixture.h"

#include "Clock.h"
#include "CountrySettings.h"
#include "DateUtils.h"
#include "LocalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

namespace {

// --- One-event view ---

TEST_F(ScreensTest, OneEventViewShowsEveryField)
{
    AddEvents(1);
    TEvent& e = AddEvent("nightly backup");
    e.Type = "w";
    e.Program = "/opt/backup/run";
    e.Parameters = "--all -v";
    e.EDateTime = EncodeDate(2024, 3, 21) + EncodeTime(14, 30, 0);
    e.RunOnDays = { false, true, false, true, false, false, true, false }; // Su, Tu, Fr
    e.RunEveryXMin = 15;
    e.RunEveryXHour = 2;
    e.RunEveryXDay = 3;
    e.RunEveryXMon = 4;
    e.RunDaily = false;
    e.RunSemOnly = true;
    e.DoNotRunFrom = EncodeTime(22, 0, 0);
    e.DoNotRunUntil = EncodeTime(6, 15, 0);
    e.Log = false;
    e.Unmissable = true;
    e.RunAtMonUltimo = true;
    e.SemPath = "go.sem";
    e.SemDelay = 7;
    e.DenyPath = "deny.sem";
    e.LastSessID = 4711;
    e.Min = true;
    DrawHeaderAndStatus();
    CaptureWhenShown("waiting...");
    for (char key : std::string("2\r"))
        Con().PushKey(key);
    ShowOneEvent(daemon_.EventTable, daemon_.CheckBreak);

    ASSERT_TRUE(captured_);
    const auto& s = *captured_;
    EXPECT_EQ(s[3], "");
    EXPECT_EQ(s[4], " Event No      : 2 Type: [w] Name: nightly backup");
    EXPECT_EQ(s[5], " Program       : /opt/backup/run");
    EXPECT_EQ(s[6], " Parameters    : --all -v");
    EXPECT_EQ(s[7], " Next start    : 03/21/24 2:30:00 pm Run on days   : Su Tu Fr");
    EXPECT_EQ(s[8], " RunEveryXMin  : 15");
    EXPECT_EQ(s[9], " RunEveryXHour : 2");
    EXPECT_EQ(s[10], " RunEveryXDay  : 3");
    EXPECT_EQ(s[11], " RunEveryXMon  : 4");
    EXPECT_EQ(s[12], AtColumn(" RunDaily      : FALSE", 40, " RunSemOnly     : TRUE"));
    EXPECT_EQ(s[13], AtColumn(" DoNotRunFrom  : 10:00:00 pm", 40, "...until        : 6:15:00 am"));
    EXPECT_EQ(s[14], " WriteToLog    : FALSE");
    EXPECT_EQ(s[15], AtColumn(" Unmissable    : TRUE", 40, "RunAtMonthUltimo: TRUE"));
    EXPECT_EQ(s[16], AtColumn(" SemPath       : go.sem", 40, "SemDelay        : 7 RunOnSemOnly: TRUE"));
    EXPECT_EQ(s[17], " DenySemPath   : deny.sem");
    EXPECT_EQ(s[18], AtColumn(" LastSessID    : 4711", 40, "Run minimized   : TRUE"));
    EXPECT_EQ(s[19], "");
    EXPECT_EQ(s[20].substr(0, 10), "waiting...");
    EXPECT_EQ(Trimmed(Con().LineText(21)), "waiting...0 seconds.");
}

TEST_F(ScreensTest, OneEventViewEndsOnAKeyAndDiscardsIt)
{
    AddEvents(2);
    DrawHeaderAndStatus();
    status_.LastKey = ' ';
    for (char key : std::string("1\rq"))
        Con().PushKey(key);
    const std::int64_t before = clock_.NowMs();
    ShowOneEvent(daemon_.EventTable, daemon_.CheckBreak);
    EXPECT_EQ(Trimmed(Con().LineText(21)), "waiting...45 seconds.");
    EXPECT_FALSE(Con().KeyPressed());
    EXPECT_EQ(status_.LastKey, ' ');
    EXPECT_EQ(clock_.NowMs() - before, 0); // keys typed ahead end each wait at once
}

TEST_F(ScreensTest, OneEventViewRefusesAnUnknownNumber)
{
    AddEvents(2);
    DrawHeaderAndStatus();
    for (char key : std::string("3\r"))
        Con().PushKey(key);
    const std::int64_t before = clock_.NowMs();
    ShowOneEvent(daemon_.EventTable, daemon_.CheckBreak);
    EXPECT_EQ(Trimmed(Con().LineText(5)), "Show which event? No: 3");
    EXPECT_EQ(Trimmed(Con().LineText(6)), "There is no event with this number.");
    EXPECT_EQ(clock_.NowMs() - before, 2000);
    EXPECT_FALSE(ScreenShows("Event No"));
}

TEST_F(ScreensTest, OneEventPromptClearsOnlyWindowLineTwo)
{
    AddEvents(3);
    DrawHeaderAndStatus();
    for (char key : std::string("x\r"))
        Con().PushKey(key);
    ShowOneEvent(daemon_.EventTable, daemon_.CheckBreak);
    EXPECT_EQ(Trimmed(Con().LineText(4)).substr(0, 6), "Date: ");
    EXPECT_EQ(Trimmed(Con().LineText(5)), "Show which event? No: x");
    EXPECT_EQ(Trimmed(Con().LineText(6)), "There is no event with this number.");
    EXPECT_EQ(Trimmed(Con().LineText(7).substr(0, 39)), "Event 2: ev2");
}

// --- Key help ---

TEST_F(ScreensTest, KeyHelpLinesAndCountdown)
{
    DrawHeaderAndStatus();
    Con().PushKey('x');
    ShowKeyHelp(daemon_.CheckBreak);
    const std::vector<std::string> expected {
        "VelkodarHelp.",
        "",
        "press 'q' to quit Velkodar.",
        "press 'c' to edit your config.",
        "          CAUTION! Velkodar is NOT active while you edit the config.",
        "          Velkodar will reread the config after editing automatically.",
        "press 'e' to show one event with all parameters.",
        "press 'l' to toggle logging enabled/disabled",
        "press 'r' to reread the config file right now.",
        "press 's' to start an event right now.",
        "press 'w' to show some internal parameters.",
        "press 'p' to pause an event or to reactivate a paused event.",
        "",
        "Press any key to let Velkodar do its work again.",
        "Velkodar will do its work again automatically in: 30 seconds.",
        "",
    };
    const auto lines = ScreenLines();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[3 + i], expected[i]) << "window line " << i + 1;
    EXPECT_FALSE(Con().KeyPressed());
}

TEST_F(ScreensTest, KeyHelpWaitsThirtySecondsWithoutAKey)
{
    DrawHeaderAndStatus();
    const std::int64_t before = clock_.NowMs();
    ShowKeyHelp(daemon_.CheckBreak);
    EXPECT_EQ(clock_.NowMs() - before, 30000);
    EXPECT_EQ(TextFrom(18, 1), "Velkodar will do its work again automatically in: 0 seconds.");
}

// --- Internal settings ---

class InternalsTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        const char* tz = std::getenv("TZ");
        if (tz)
            oldTz_ = tz;
        setenv("TZ", "UTC0", 1);
        ReadZoneAgain();
        status_.StartTime = EncodeDate(2024, 3, 20) + EncodeTime(8, 0, 0);
        paths_.WorkDir = "/srv/vkd";
        paths_.CfgPathName = "/srv/vkd/velkodar.cfg";
        paths_.LogPathName = "/srv/vkd/velkodar.log";
        paths_.MissPathName = "/srv/vkd/velkodar.mis";
        settings_.EndSem = "end.sem";
        settings_.SignTime = 4;
        settings_.Editor = "vi";
        settings_.CheckConfig = true;
        settings_.Shutdown = false;
        daemon_.Log.LoggingEnabled = true;
        status_.CfgFileInfo.Size = 1234;
        // 5 March 2024 07:08:09.5 UTC
        const std::int64_t days = static_cast<std::int64_t>(EncodeDate(2024, 3, 5) - EncodeDate(1970, 1, 1));
        status_.CfgFileInfo.TimeStamp = (days * 86400 + 7 * 3600 + 8 * 60 + 9) * 1000000000LL + 500000000LL;
        settings_.EmailTo = "ops@example.org";
        settings_.EmailFrom = "vkd@example.org";
        settings_.EmailPrg = "sendmail";
        settings_.EmailPrgParam = "-t";
    }

    void TearDown() override
    {
        if (oldTz_)
            setenv("TZ", oldTz_->c_str(), 1);
        else
            unsetenv("TZ");
        ReadZoneAgain();
        ScreensTest::TearDown();
    }

    std::vector<std::string> ShowAndCapture()
    {
        DrawHeaderAndStatus();
        CaptureWhenShown("Some internal parameters:");
        TypeLater('x');
        ShowInternals(daemon_.Settings, daemon_.Paths, daemon_.Status, daemon_.Log, daemon_.CheckBreak);
        EXPECT_TRUE(captured_);
        return captured_.value_or(std::vector<std::string>(25));
    }

    // Has no value if TZ was not set before the test.
    std::optional<std::string> oldTz_;
};

TEST_F(InternalsTest, AllLinesWithoutMail)
{
    const auto s = ShowAndCapture();
    EXPECT_EQ(s[3], "Some internal parameters:");
    EXPECT_EQ(s[4], "Velkodar startet  : 03/20/24 8:00:00 am, online for: 2:00:00 am");
    EXPECT_EQ(s[5], "VelkodarPath      : /srv/vkd");
    EXPECT_EQ(s[6], AtColumn("ConfigPath        : /srv/vkd/velkodar.cfg", 50, "CheckConfig       : enabled"));
    // The file time shows seconds in steps of two, so 07:08:09.5 appears as 7:8:8. Day, month and
    // time parts have no leading zeros.
    EXPECT_EQ(s[7], AtColumn("ConfigFile Date   : 5-3-2024 (ddmmyy) 7:8:8", 50, "ConfigFile Size   : 1234"));
    EXPECT_EQ(s[8], AtColumn("LogPath           : /srv/vkd/velkodar.log", 50, "Logging           : enabled"));
    EXPECT_EQ(s[9], "MissPath          : /srv/vkd/velkodar.mis");
    EXPECT_EQ(s[10], "EndSemPath        : end.sem");
    EXPECT_EQ(s[11], "SignTime          : 4");
    EXPECT_EQ(s[12], AtColumn("Editor            : vi", 50, "Shutdown          : disabled"));
    // With no mail flag set, the lines for addresses and program are left out, although SetUp
    // fills them in.
    EXPECT_EQ(s[13], "Email             : <nothing>.");
    EXPECT_EQ(s[14], "");
    EXPECT_EQ(s[15], "Press any key to let Velkodar do its work again.");
    // The first 50 characters are the text up to the number, which depends on the moment of the
    // capture.
    EXPECT_EQ(s[16].substr(0, 50), "Velkodar will do its work again automatically in: ");
    EXPECT_FALSE(Con().KeyPressed());
}

TEST_F(InternalsTest, SwitchesShowTheirStates)
{
    // The three switches are the opposite of what SetUp chose. Index 49 below is column 50, where
    // the right-hand entries start.
    settings_.CheckConfig = false;
    daemon_.Log.LoggingEnabled = false;
    settings_.Shutdown = true;
    const auto s = ShowAndCapture();
    EXPECT_EQ(s[6].substr(49), "CheckConfig       : disabled");
    EXPECT_EQ(s[8].substr(49), "Logging           : disabled");
    EXPECT_EQ(s[12].substr(49), "Shutdown          : enabled");
}

TEST_F(InternalsTest, EvenSecondsStayAsTheyAre)
{
    // One second more gives an even value, which the two-second steps leave alone: 10 stays 10.
    status_.CfgFileInfo.TimeStamp += 1000000000LL; // 07:08:10.5
    const auto s = ShowAndCapture();
    EXPECT_EQ(s[7], AtColumn("ConfigFile Date   : 5-3-2024 (ddmmyy) 7:8:10", 50, "ConfigFile Size   : 1234"));
}

TEST_F(InternalsTest, LongPathIsOverwrittenFromColumnFifty)
{
    paths_.CfgPathName = "/a/very/long/directory/for/velkodar.cfg"; // columns 21 to 59
    const auto s = ShowAndCapture();
    // The label takes 20 columns, so the path starts in column 21. Its first 29 characters stay
    // visible up to column 49, and the second entry covers the rest.
    EXPECT_EQ(s[6], AtColumn("ConfigPath        : " + paths_.CfgPathName, 50, "CheckConfig       : enabled"));
}

struct MailCase {
    const char* Label;
    // In the order in which the mail line names them; the last one stands for the daily log file.
    bool OnStart, OnTrap, OnEnd, Log;
    const char* Line;
};

void PrintTo(const MailCase& c, std::ostream* os)
{
    *os << c.Label;
}

class InternalsMailTest : public InternalsTest, public ::testing::WithParamInterface<MailCase> { };

TEST_P(InternalsMailTest, MailLinesFollowTheFlags)
{
    const MailCase& c = GetParam();
    settings_.EmailOnStart = c.OnStart;
    settings_.EmailOnTrap = c.OnTrap;
    settings_.EmailOnEnd = c.OnEnd;
    settings_.EmailLog = c.Log;
    const auto s = ShowAndCapture();
    EXPECT_EQ(s[13], c.Line);
    // One flag is enough to bring these three lines. They push the empty line and the key hint
    // down from s[14] and s[15] to s[17] and s[18].
    EXPECT_EQ(s[14], "sending to        : ops@example.org");
    EXPECT_EQ(s[15], "sending from      : vkd@example.org");
    EXPECT_EQ(s[16], "program           : sendmail -t");
    EXPECT_EQ(s[17], "");
    EXPECT_EQ(s[18], "Press any key to let Velkodar do its work again.");
}

INSTANTIATE_TEST_SUITE_P(Screens, InternalsMailTest,
    ::testing::Values(MailCase { "All", true, true, true, true,
                          "Email             : [onStart] [onTrap] [onEnd] [LogFile daily at 23:59]." },
        MailCase { "OnTrap", false, true, false, false, "Email             : [onTrap]." },
        MailCase { "Log", false, false, false, true, "Email             : [LogFile daily at 23:59]." }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Label); });

struct UptimeCase {
    const char* Label;
    TDateTime Uptime;
    const char* Text;
};

void PrintTo(const UptimeCase& c, std::ostream* os)
{
    *os << c.Label;
}

class InternalsUptimeTest : public InternalsTest, public ::testing::WithParamInterface<UptimeCase> { };

TEST_P(InternalsUptimeTest, UptimeText)
{
    const UptimeCase& c = GetParam();
    // Replaces the start time from SetUp, so that the online time is exactly the case's value.
    status_.StartTime = Now() - c.Uptime;
    const auto s = ShowAndCapture();
    const std::string line = s[4];
    const std::string label = ", online for: ";
    ASSERT_NE(line.find(label), std::string::npos);
    EXPECT_EQ(line.substr(line.find(label) + label.size()), c.Text);
}

// The online time is formatted like a date counted from 30 December 1899. Below one day the time
// alone appears; one day and two hours give 12/31/99 2:00:00 am, and ten whole days give 01/09/00
// without a time.
INSTANTIATE_TEST_SUITE_P(Screens, InternalsUptimeTest,
    ::testing::Values(UptimeCase { "Zero", 0.0, "12:00:00 am" }, UptimeCase { "TwoHours", 2.0 / 24, "2:00:00 am" },
        UptimeCase { "UnderADay", 23.5 / 24, "11:30:00 pm" },
        UptimeCase { "OneDayTwoHours", 1.0 + 2.0 / 24, "12/31/99 2:00:00 am" },
        UptimeCase { "TenDays", 10.0, "01/09/00" }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Label); });

TEST_F(InternalsTest, UptimeInTheCountrysTwentyFourHourForm)
{
    TCountrySettings cs;
    cs.Clock24 = true;
    cs.LeadingZero = true;
    cs.DateOrder = 1;
    cs.DateSeparator = '.';
    // Has to come before the view is drawn, because the texts are formatted at that moment. The
    // settings apply to the start time and the online time alike.
    SetCountry(cs);
    status_.StartTime = Now() - (1.0 + 2.0 / 24);
    const auto s = ShowAndCapture();
    EXPECT_EQ(s[4], "Velkodar startet  : 19.03.24 08:00:00, online for: 31.12.99 02:00:00");
}

// --- Usage ---

TEST_F(ScreensTest, UsageTextThenExitCodeZero)
{
    Con().TextColor(3);
    Con().GotoXY(1, 2);
    // Optional, so that a ShowUsage that returns normally can be told from one that ends with code
    // 0.
    std::optional<int> code;
    try {
        ShowUsage();
    } catch (const TProgramExit& exit) {
        code = exit.Code;
    }
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
    const std::vector<std::string> expected {
        "",
        "Velkodar 2.0beta3",
        "Velkodar will help you to schedule all your programs in many ways.",
        "",
        "possible parameters:",
        "",
        " -c<ConfigFile>         Velko will use this <ConfigFile> instead of",
        "                        the default.",
        "                        Example: \"velkodar -ce:\\configs\\velkodar.cfg\"",
        " -dX                    Debug-Mode, level X, X=1..3",
        "                        1 = less debug infos, 3 = as many infos as there are.",
        "                        output goes to stderr, which can be redirected via",
        "                        '2>debugfile' to the file \"debugfile\".",
        "",
    };
    const auto lines = ScreenLines();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[1 + i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(Con().WhereY(), 16);
    EXPECT_EQ(Con().At(2, 4).Attr & 0x0F, 3);
}

} // namespace
