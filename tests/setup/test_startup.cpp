// Start-up of the real program, offscreen: where the configuration is found, the creation
// question, what a load puts into the window and where the window goes.
#include "support_vkdsetup.h"

#include <QJsonArray>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A log entry has six parts: kind, title, text, the buttons offered, the answer given, and "beep"
// or "-". The text holds a literal backslash with n and r, not control characters.
const std::vector<std::string> kWelcome { "information", "Information",
    "Welcome to public beta of VelkodarSetup.\\n\\rPlease remember: this is beta software and maybe there are bugs "
    "and its unstable. ",
    "Ok", "Ok", "-" };

// The answer is a parameter because the log records it: "Close" can stand there although only Yes
// and Cancel are offered.
std::vector<std::string> CreationQuestion(const std::string& answer)
{
    return { "warning", "Warning",
        "cannot find velkodar.cfg in current dir or the /etc!\\n\\rShould I create a new ini in current dir?",
        "Yes,Cancel", answer, "-" };
}

// Unlike the welcome and the question, an error box is logged with "beep" as its last part.
std::vector<std::string> ErrorBox(const std::string& text)
{
    return { "error", "Error", text, "Ok", "Ok", "beep" };
}

// A configuration as the store writes it, with a kill list of two names.
const char* const kConfig = "[program]\r\n\r\nsigntime=5\r\neditor=med.exe\r\n\r\n"
                            "[positions]\r\n\r\nmainleft=120\r\nmaintop=80\r\n\r\n"
                            "[screen]\r\n\r\nTextColor=3\r\n\r\n"
                            "[shutdown]\r\n\r\nShutdownKillListFile=kill\r\n\r\n";

// What the first start writes when asked to create the file: the form's design values.
const char* const kCreated = "[program]\r\n\r\nsigntime=0\r\neditor=\r\nCheckConfig=True\r\nCfgReadSem=\r\n"
                             "EndSem=\r\nLogPath=\r\nMissPath=\r\nPIDPath=\r\n\r\n"
                             "[positions]\r\n\r\nmainleft=0\r\nmaintop=0\r\n\r\n"
                             "[screen]\r\n\r\nTextColor=7\r\nInfoColor=14\r\nWarnColor=12\r\nBackColor=1\r\n"
                             "SmallScreen=False\r\nLargeScreen=False\r\n\r\n"
                             "[shutdown]\r\n\r\nShutdownKillListFile=kill\r\nShutdown=False\r\nKillProgram=\r\n"
                             "KillParameter=\r\nShutdownProgram=\r\n\r\n"
                             "[internet]\r\n\r\nEmailTo=\r\nEmailFrom=\r\nEmailPrg=sendomat.exe\r\n"
                             "EmailPrgParam=-h -f$FILE\r\nEmailOnEnd=False\r\nEmailOnStart=False\r\n"
                             "EmailOnTrap=False\r\nEmailLog=False\r\n\r\n"
                             "[Events]\r\n\r\nNoOfEvents=0\r\n\r\n";

class Startup : public SetupProgram {
protected:
    // Starts, dumps the forms and closes; the dump is in dump_.
    TSetupRun StartAndDump(const std::vector<std::string>& answers, const TRunOptions& options = {})
    {
        // The dump has to come before "close", while the forms still exist. Each call replaces
        // dump_, so a test that starts the program in a loop reads the values from inside the same
        // pass.
        TSetupRun run = Run(answers, { "dump " + Out("dump"), "close" }, options);
        dump_ = ReadDump(Out("dump"));
        return run;
    }
    // Looking up an unknown key adds an empty object and gives an empty text, not an error, so
    // keys have to be spelled as in the dump. The adding is also why this method cannot be const.
    std::string Text(const std::string& key) { return dump_[key]["text"].toString().toStdString(); }
    std::map<std::string, QJsonObject> dump_;
};

TEST_F(Startup, LoadsTheFileInTheCurrentDirectoryUnderItsRelativeName)
{
    WriteText(Work("velkodar.cfg"), kConfig);
    WriteText(Work("kill"), "zap.exe\r\nabc.exe\r\n");
    const TSetupRun run = StartAndDump({ "Ok" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    // A single entry means that only the welcome came up: no creation question and no error box.
    ASSERT_EQ(run.Log.size(), 1u);
    EXPECT_EQ(run.Log[0], kWelcome);
    EXPECT_EQ(Text("FMain.LConfigFile"), "velkodar.cfg");
    EXPECT_EQ(Text("FMain.CBEditor"), "med.exe");
    EXPECT_EQ(dump_["FMain.CBTextColor"]["index"].toInt(), 3);
    // The kill file lists zap.exe first, but the list box shows the names sorted.
    EXPECT_EQ(dump_["FMain.LBKill"]["items"].toArray(), (QJsonArray { "abc.exe", "zap.exe" }));
    EXPECT_EQ(dump_["FMain.TBN"]["index"].toInt(), 0);
    EXPECT_EQ(dump_["FMain"]["title"].toString(), "Velkodar Setup version 1.0beta3");
    // Loading and closing without a save must leave the file byte for byte as it was.
    EXPECT_EQ(ReadText(Work("velkodar.cfg")), kConfig);
}

TEST_F(Startup, FindsTheFileInTheEtcDirectory)
{
    const std::string etc = Out("etc");
    fs::create_directories(etc);
    WriteText(etc + "/velkodar.cfg", kConfig);
    // The kill list file is named relative to the current directory.
    WriteText(Work("kill"), "");
    // The work directory has no velkodar.cfg, so the search goes on to ETC. The label then shows
    // the full path, where a file in the current directory is shown by its bare name.
    const TSetupRun run = StartAndDump({ "Ok" }, { .Etc = etc, .Cwd = {}, .Unprivileged = false });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Log.size(), 1u);
    EXPECT_EQ(Text("FMain.LConfigFile"), etc + "/velkodar.cfg");
    EXPECT_EQ(Text("FMain.CBEditor"), "med.exe");
    EXPECT_FALSE(Exists(Work("velkodar.cfg")));
}

TEST_F(Startup, WithoutEtcLooksInTheRootDirectoryOnly)
{
    // Without ETC the searched path is "/velkodar.cfg". If that file existed, it would be loaded
    // and the creation question would not appear.
    if (Exists("/velkodar.cfg"))
        GTEST_SKIP() << "/velkodar.cfg exists on this machine";
    // A file in ETC's usual place is not looked at when ETC is unset.
    const TSetupRun run = StartAndDump({ "Ok", "Cancel" });
    EXPECT_EQ(run.ExitCode, 0);
    ASSERT_EQ(run.Log.size(), 2u);
    EXPECT_EQ(run.Log[1], CreationQuestion("Cancel"));
}

TEST_F(Startup, CreatesTheFileWithTheDesignValuesWhenAsked)
{
    const TSetupRun run = StartAndDump({ "Ok", "Yes" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    // No error box: the kill list file gets its design name.
    ASSERT_EQ(run.Log.size(), 2u) << LogLine(run.Log.back());
    EXPECT_EQ(run.Log[1], CreationQuestion("Yes"));
    // The whole file is compared, so the order of sections and keys, the blank lines and the empty
    // values all count. A new setting in the saved file needs its line in kCreated too.
    EXPECT_EQ(ReadText(Work("velkodar.cfg")), kCreated);
    ASSERT_TRUE(Exists(Work("kill")));
    EXPECT_EQ(fs::file_size(Work("kill")), 0u);
    // A newly created file is shown with its full path, unlike one found in the current directory
    // at start-up.
    EXPECT_EQ(Text("FMain.LConfigFile"), Work("velkodar.cfg"));
    EXPECT_EQ(Text("FMain.EdESemPath"), Work("init"));
    EXPECT_EQ(dump_["FMain.CBEName"]["items"].toArray(), QJsonArray());
}

TEST_F(Startup, RefusingTheCreationEndsWithNothingWritten)
{
    for (const char* answer : { "Cancel", "Close" }) {
        SCOPED_TRACE(answer);
        // No "close" action is needed, as the refusal itself ends the program. The work directory
        // must be empty after each pass, so the second answer starts from the same state as the
        // first.
        const TSetupRun run = Run({ "Ok", answer }, { "dump " + Out("dump") });
        EXPECT_EQ(run.ExitCode, 0);
        ASSERT_EQ(run.Log.size(), 2u);
        EXPECT_EQ(run.Log[1], CreationQuestion(answer));
        EXPECT_TRUE(fs::is_empty(Work()));
        // The program ended before any action ran.
        EXPECT_FALSE(Exists(Out("dump")));
    }
}

TEST_F(Startup, AnUnreadableFileIsReportedAndTheWindowComesUp)
{
    if (!CanRunUnprivileged())
        GTEST_SKIP() << "the unprivileged user cannot reach the program";
    WriteText(Work("velkodar.cfg"), kConfig);
    // Root can read a file whatever its permission bits are, so removing them has an effect only
    // because the program runs as the unprivileged user.
    fs::permissions(Work("velkodar.cfg"), fs::perms::none);
    const TSetupRun run = StartAndDump({ "Ok", "Ok" }, { .Etc = {}, .Cwd = {}, .Unprivileged = true });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    ASSERT_EQ(run.Log.size(), 2u);
    EXPECT_EQ(run.Log[1], ErrorBox("Cannot read cfg file velkodar.cfg"));
    EXPECT_TRUE(dump_["FMain"]["visible"].toBool());
    EXPECT_EQ(dump_["FMain"]["title"].toString(), "Velkodar Setup version 1.0beta3");
    EXPECT_EQ(Text("FMain.LConfigFile"), "velkodar.cfg");
}

TEST_F(Startup, PlacesTheWindowAtTheStoredPosition)
{
    const struct {
        const char* Config;
        int X, Y;
    } cases[] = {
        { kConfig, 120, 80 },
        { "[program]\r\n\r\nsigntime=0\r\n\r\n", 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Config);
        WriteText(Work("velkodar.cfg"), c.Config);
        // The second "Ok" is there for a box after the welcome, as this test writes no kill file.
        // The log is not checked, only the position.
        const TSetupRun run = StartAndDump({ "Ok", "Ok" });
        EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
        EXPECT_EQ(dump_["FMain"]["x"].toInt(), c.X);
        EXPECT_EQ(dump_["FMain"]["y"].toInt(), c.Y);
    }
}

TEST_F(Startup, LoadFillsTheSignOfLifeAndCheckBoxes)
{
    // A sign time other than 0 ticks the box and enables its field; 0 unticks and disables it but
    // still shows "0". The value is read as a number, so "007" is shown as "7".
    const struct {
        const char* Config;
        bool SignTicked;
        std::string SignText;
        bool CheckConfig;
    } cases[] = {
        // The daemon's default for a missing CheckConfig is True.
        { "[program]\r\n\r\nsigntime=5\r\n\r\n", true, "5", true },
        { "[program]\r\n\r\nsigntime=0\r\nCheckConfig=False\r\n\r\n", false, "0", false },
        { "[program]\r\n\r\nsigntime=007\r\n\r\n", true, "7", true },
    };
    // The kill list file exists before the first start, and the one "Ok" answers the welcome.
    WriteText(Work("kill"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Config);
        WriteText(Work("velkodar.cfg"), c.Config);
        const TSetupRun run = StartAndDump({ "Ok" });
        EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
        EXPECT_EQ(dump_["FMain.ChbSignTime"]["checked"].toBool(), c.SignTicked);
        EXPECT_EQ(dump_["FMain.EdSignTime"]["enabled"].toBool(), c.SignTicked);
        EXPECT_EQ(Text("FMain.EdSignTime"), c.SignText);
        EXPECT_EQ(dump_["FMain.ChBCheckConfig"]["checked"].toBool(), c.CheckConfig);
    }
}

TEST_F(Startup, InTheRootDirectoryWithoutWriteAccessReportsTheFailedCreation)
{
    if (!CanRunUnprivileged())
        GTEST_SKIP() << "the unprivileged user cannot reach the program";
    if (Exists("/velkodar.cfg"))
        GTEST_SKIP() << "/velkodar.cfg exists on this machine";
    // The three answers are for the welcome, the creation question and the error box. The user has
    // to be unprivileged, since root could create the file in "/" and no error would follow.
    const TSetupRun run = StartAndDump({ "Ok", "Yes", "Ok" }, { .Etc = {}, .Cwd = "/", .Unprivileged = true });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    ASSERT_EQ(run.Log.size(), 3u) << run.Stderr;
    // The store cannot be made, so the save stops before anything is written.
    EXPECT_EQ(run.Log[2], ErrorBox("Cannot open ini-file."));
    EXPECT_FALSE(Exists("/velkodar.cfg"));
    // The label and the semaphore path are filled in although the creation failed, and the window
    // still comes up. In the root directory the names get a single slash: "/init", not "//init".
    EXPECT_EQ(Text("FMain.LConfigFile"), "/velkodar.cfg");
    EXPECT_EQ(Text("FMain.EdESemPath"), "/init");
    EXPECT_EQ(dump_["FMain"]["title"].toString(), "Velkodar Setup version 1.0beta3");
}

} // namespace
