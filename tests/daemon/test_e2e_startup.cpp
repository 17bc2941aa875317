// The real daemon, started headless in a temporary directory.
#include "HeadlessDaemon.h"

#include "Clock.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class StartupBinary : public HeadlessDaemon { };

TEST_F(StartupBinary, MissingConfigurationEndsWithCodeOneAndTheMessage)
{
    Start({ "-cnone.cfg" });
    EXPECT_EQ(Wait(20), 1);
    const std::string out = ReadText("stdout.txt");
    EXPECT_NE(out.find("Velkodar version 2.0beta3.\ninit...\nchecking debug mode...\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nConfigurationfile none.cfg does not exist in this directory\n"
                       "or the etc-directory. Program terminated.\n"
                       "You can create a configuration with vkdsetup.exe or manually with\n"
                       "any text editor. Please refer to the html documentation for details.\n"),
        std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(dir_ / "velkodar.log"));
    EXPECT_FALSE(fs::exists(dir_ / "velkodar.pid"));
}

TEST_F(StartupBinary, NoEventConfiguredLogsAndEnds)
{
    WriteText("velkodar.cfg", "[Events]\r\nNoOfEvents=0\r\n");
    Start({});
    EXPECT_EQ(Wait(40), 1);
    const std::string log = ReadText("velkodar.log");
    EXPECT_NE(log.find("VKD Version 2.0beta3 started.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("VKD no event specified... \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("VKD Hey, what do you think should I do without any event?\r\n"), std::string::npos);
    EXPECT_NE(log.find("VKD I terminate now.\r\n"), std::string::npos);
    const std::string out = ReadText("stdout.txt");
    EXPECT_NE(out.find("You have no event specified.\nTerminating...\n"), std::string::npos) << out;
}

TEST_F(StartupBinary, FindsItsConfigurationWritesLogAndProcessIdFile)
{
    WriteText("velkodar.cfg",
        "[program]\r\nEndSem=end.sem\r\n[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\n"
        "RunSemOnly=True\r\nSemPath=never.sem\r\n");
    Start({});
    ASSERT_TRUE(WaitForFile("velkodar.pid", 20));
    SleepMs(100);
    EXPECT_EQ(ReadText("velkodar.pid"), std::to_string(pid_) + "\r\n");
    const std::string log = ReadText("velkodar.log");
    EXPECT_NE(log.find("+ "), std::string::npos);
    EXPECT_NE(log.find(" VKD Version 2.0beta3 started.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" VKD my process id is: " + std::to_string(pid_) + ".\r\n"), std::string::npos) << log;
    WriteText("end.sem", "0\r\n");
    EXPECT_EQ(Wait(40), 0);
    const std::string out = ReadText("stdout.txt");
    EXPECT_NE(out.find("reading config velkodar.cfg..."), std::string::npos) << out;
}

} // namespace
