#include "DaemonFixture.h"

#include "Console.h"
#include "UEnd.h"
#include "UGlobals.h"
#include "UStartup.h"
#include "UVelkoBase.h"
#include "Ulog.h"

#include <cstdlib>
#include <filesystem>

namespace {

struct CommandLineCase {
    std::vector<std::string> args;
    std::string cfg;
    int debug;
    bool usage;
};

class CommandLine : public DaemonFixture {};

TEST_F(CommandLine, OnlyTheFirstTwoArgumentsCount)
{
    const std::vector<CommandLineCase> cases = {
        {{}, "velkodar.cfg", 0, false},
        {{"-cmy.cfg"}, "my.cfg", 0, false},
        {{"-c"}, "", 0, false},
        {{"-c", "my.cfg"}, "", 0, false},
        {{"-d2"}, "velkodar.cfg", 2, false},
        {{"-dx"}, "velkodar.cfg", 1, false},
        {{"-d"}, "velkodar.cfg", 1, false},
        {{"-d0"}, "velkodar.cfg", 0, false},
        {{"-d9"}, "velkodar.cfg", 9, false},
        {{"-D2"}, "velkodar.cfg", 0, false},
        {{"-C", "x"}, "velkodar.cfg", 0, false},
        {{"-ca", "-cb"}, "b", 0, false},
        {{"-d1", "-c2", "-d3"}, "2", 1, false},
        {{"x", "y", "-?"}, "velkodar.cfg", 0, false},
        {{"?x"}, "velkodar.cfg", 0, false},
        {{"?"}, "velkodar.cfg", 0, true},
        {{"/?"}, "velkodar.cfg", 0, true},
        {{"-?help"}, "velkodar.cfg", 0, true},
        {{"-cx", "/?anything"}, "x", 0, true},
    };
    for (const auto& c : cases) {
        CfgPathName = "velkodar.cfg";
        DebugLevel = 0;
        bool usage = false;
        try {
            ReadCommandLine(c.args);
        } catch (const TProgramExit& exit) {
            usage = true;
            EXPECT_EQ(exit.Code, 0);
        }
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(usage, c.usage) << joined;
        if (!c.usage) {
            EXPECT_EQ(CfgPathName, c.cfg) << joined;
            EXPECT_EQ(DebugLevel, c.debug) << joined;
        }
    }
    DebugLevel = 0;
}

class FindConfig : public DaemonFixture {
protected:
    void TearDown() override
    {
        unsetenv("ETC");
        DaemonFixture::TearDown();
    }
};

TEST_F(FindConfig, NameThenCurrentDirectoryThenEtc)
{
    std::filesystem::create_directories(PathOf("etc"));
    std::filesystem::create_directories(PathOf("sub"));
    WriteFile("here.cfg", "");
    WriteFile("etc/etc.cfg", "");
    WriteFile("etc/here.cfg", "");
    setenv("ETC", PathOf("etc").c_str(), 1);

    std::string name = PathOf("here.cfg");
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, PathOf("here.cfg"));

    name = "here.cfg"; // relative: as given, from the current directory
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, "here.cfg");

    name = "etc.cfg";
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, PathOf("etc") + "/etc.cfg");

    name = "none.cfg";
    EXPECT_FALSE(FindCfgFile(name));
    EXPECT_EQ(name, "none.cfg");

    std::filesystem::current_path(PathOf("sub"));
    name = "here.cfg";
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, PathOf("etc") + "/here.cfg");
}

TEST_F(FindConfig, EtcUnsetTriesTheRootDirectory)
{
    unsetenv("ETC");
    std::string name = "velkodar-no-such-file.cfg";
    EXPECT_FALSE(FindCfgFile(name));
    name = "tmp"; // "/" + name exists as a directory
    EXPECT_TRUE(FindCfgFile(name));
    EXPECT_EQ(name, "/tmp");
}

class StartupSteps : public DaemonFixture {};

TEST_F(StartupSteps, PidFileHoldsTheProcessIdAndCrLf)
{
    ProcessId = 4711;
    CreatePIDFile();
    EXPECT_EQ(ReadFile("velkodar.pid"), "4711\r\n");
}

TEST_F(StartupSteps, PidFileFailureIsReportedAndStartGoesOn)
{
    PIDPathName = PathOf("missing/velkodar.pid");
    EXPECT_NO_THROW(CreatePIDFile());
    EXPECT_TRUE(ScreenShows("cannot create pid file!"));
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"cannot create pid file!"});
}

TEST_F(StartupSteps, FailedLogCreationSwitchesLoggingOff)
{
    LogPathName = PathOf("missing/velkodar.log");
    const auto before = clock_.NowMs();
    InitLogFile();
    EXPECT_FALSE(LoggingEnabled);
    EXPECT_TRUE(ScreenShows("I was NOT able to create LogFile: " + LogPathName));
    EXPECT_TRUE(ScreenShows("Logging disabled."));
    EXPECT_EQ(clock_.NowMs() - before, 2000);
}

TEST_F(StartupSteps, LogStartsWithVersionAndProcessId)
{
    ProcessId = 12;
    LogFile.reset();
    InitLogFile();
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Version 2.0beta3 started.", "my process id is: 12."}));
}

TEST_F(StartupSteps, StartScreenKeyBecomesTheLastKey)
{
    Con().PushKey('q');
    ShowStartScreen();
    EXPECT_EQ(LastKey, 'q');
    EXPECT_EQ(ScreenLines()[9], "  Welcome to Velkodar 2.0beta3.");
    EXPECT_EQ(ScreenLines()[11], "  I got the process id       : " + std::to_string(ProcessId));
    EXPECT_TRUE(ScreenShows("  This is beta testing software. Use with care."));
}

} // namespace
