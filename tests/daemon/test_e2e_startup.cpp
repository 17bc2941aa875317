// The real daemon, started headless in a temporary directory.
#include "HeadlessDaemon.h"

#include "Clock.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Checks what the daemon leaves on standard output, in velkodar.log and in velkodar.pid as it
// starts. A test that needs a configuration writes it before Start. Two tests let the daemon end
// by itself with code 1; the other two take velkodar.pid as the sign that it is running and end it
// by writing end.sem, the file named as EndSem, which gives code 0. The output is checked after
// Wait, when it is complete.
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
    // A missing configuration ends the start before either of these files is created.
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
    // The process id file can exist before the log lines checked below are written, and the daemon
    // is still running while they are read.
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

TEST_F(StartupBinary, WithoutATerminalTheHeaderAndStatusLinesAreWrittenWhole)
{
    WriteText("velkodar.cfg",
        "[program]\r\nEndSem=end.sem\r\n[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\n"
        "RunSemOnly=True\r\nSemPath=never.sem\r\n");
    Start({ "-d1" });
    ASSERT_TRUE(WaitForFile("velkodar.pid", 20));
    // Now() counts in days, so 20 / 86400.0 is twenty seconds. Running out of time does not fail
    // here; the checks on the finished output report it.
    const TDateTime end = Now() + 20 / 86400.0;
    while (Now() < end && ReadText("stdout.txt").find("Activity: [|]") == std::string::npos)
        SleepMs(50);
    WriteText("end.sem", "0\r\n");
    EXPECT_EQ(Wait(40), 0);
    const std::string out = ReadText("stdout.txt");
    const std::string rule = "\xe2\x94\x80"; // the horizontal line in UTF-8
    std::string ruleLine = rule + " Debug Mode Level 1 ";
    // The first mark and the 20 characters of the debug text fill columns 1 to 21, so this run
    // covers 22 to 38. The 17 characters of the logging text take 39 to 55, and the last run ends
    // at column 80.
    for (int column = 22; column <= 38; ++column)
        ruleLine += rule;
    ruleLine += " Logging enabled ";
    for (int column = 56; column <= 80; ++column)
        ruleLine += rule;
    EXPECT_NE(out.find("\nVelkodar 2.0beta3" + std::string(22, ' ') +
                  "Keys: c/e/l/m/p/q/r/s/w 'h'=help.\n"
                  "No. of Events: 1\n" +
                  ruleLine + "\n"),
        std::string::npos)
        << out;
    // Date and time of the clock, the activity mark as drawn first.
    const auto status = out.find("\nDate: ");
    ASSERT_NE(status, std::string::npos) << out;
    // The match begins at the line end before the date: + 1 skips it and - 1 takes it off the
    // length. The activity text starts at offset 59 and has 13 characters, hence the 72 below.
    const std::string line = out.substr(status + 1, out.find('\n', status + 1) - status - 1);
    EXPECT_EQ(line.size(), 72u) << line;
    EXPECT_EQ(line.substr(39, 6), "Time: ") << line;
    EXPECT_NE(line[45], ' ') << line;
    EXPECT_EQ(line.substr(59), "Activity: [|]") << line;
}

} // namespace
