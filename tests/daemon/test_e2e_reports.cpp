// The real daemon on a terminal (tmux with a socket of its own): break, terminate and fatal
// signals, and a configuration that fails at start.
#include "PollUntil.h"
#include "ShellWords.h"
#include "TempDir.h"
#include "TextFiles.h"
#include "TmuxSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kHelpBlock = {
    "Please include:",
    " - your velkodar.cfg",
    " - your velkodar.log",
    " - the screen output when starting velkodar with option \"-d3\".",
    "   Example: \"velkodar -d3 2>output\". Please send me the file \"output\" then.",
};

class ReportsBinary : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TTmuxSession::Available())
            GTEST_SKIP() << "tmux is not installed";
        WriteText("country.ini", "[PM_National]\r\niDate=0\r\niTime=1\r\n");
    }
    void WriteText(const std::string& name, const std::string& text) const { ::WriteText(dir_ / name, text); }
    std::string ReadText(const std::string& name) const { return ::ReadText(dir_ / name); }
    // The daemon on an 80x25 terminal; the pane's shell notes the terminal's settings afterwards in
    // the file "stty" and the daemon's exit code in the file "rc". The shell ignores the break
    // signal, so that only the daemon acts on it.
    void Start()
    {
        const std::string command = "trap \"\" INT; " + ShellWord(VKD_VELKODAR) + "; code=$?; stty -a > " +
            ShellWord(dir_.File("stty")) + "; echo $code > " + ShellWord(dir_.File("rc"));
        ASSERT_TRUE(tmux_.Start({ .Command = command,
            .Environment = { "USER_INI=" + dir_.File("country.ini"), "ETC=" + dir_.File("no-etc") },
            .Directory = dir_.Path().string() }));
    }
    std::string Screen() const { return tmux_.Capture(); }
    // The daemon's exit code, or -1 while it still runs after the given seconds.
    int WaitForExit(int seconds) const
    {
        int code = -1;
        PollUntil(
            [&] {
                const std::string rc = ReadText("rc");
                if (rc.empty() || rc.back() != '\n')
                    return false;
                code = std::atoi(rc.c_str());
                return true;
            },
            seconds);
        return code;
    }
    // Starts the daemon with one idle event and waits until its main loop runs.
    void StartIntoMainLoop()
    {
        WriteText("velkodar.cfg",
            "[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\nRunSemOnly=True\r\n"
            "SemPath=never.sem\r\n");
        Start();
        ASSERT_TRUE(tmux_.WaitForText("press any key")) << Screen();
        tmux_.SendKeys("Space");
        ASSERT_TRUE(tmux_.WaitForText("Activity")) << Screen();
        ASSERT_TRUE(fs::exists(dir_ / "velkodar.pid"));
    }
    pid_t DaemonPid() const { return static_cast<pid_t>(std::atoi(ReadText("velkodar.pid").c_str())); }
    // The lines in their order, each whole on a line of its own.
    static void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& lines)
    {
        std::size_t from = 0;
        for (const auto& line : lines) {
            const std::size_t at = text.find("\n" + line + "\n", from);
            ASSERT_NE(at, std::string::npos) << "missing: " << line << "\n" << text;
            from = at + line.size() + 1;
        }
    }
    void ExpectCrashReport(const std::vector<std::string>& rowLines, const std::string& rowLog)
    {
        std::vector<std::string> lines = { "", "Exception caught!." };
        lines.insert(lines.end(), rowLines.begin(), rowLines.end());
        lines.push_back("");
        lines.insert(lines.end(), kHelpBlock.begin(), kHelpBlock.end());
        ExpectLinesInOrder(Screen(), lines);
        const std::string log = ReadText("velkodar.log");
        const auto first = log.find(" VKD Aaarrgghh... someone or something killed me.\r\n");
        ASSERT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log[first - 17], '!');
        const auto row = log.find(" VKD " + rowLog + "\r\n", first);
        ASSERT_NE(row, std::string::npos) << log;
        EXPECT_EQ(log[row - 17], '!');
        const auto closing = log.find(" VKD I terminate now. See above for raised exception.\r\n", row);
        ASSERT_NE(closing, std::string::npos) << log;
        EXPECT_EQ(log[closing - 17], '=');
        EXPECT_TRUE(fs::exists(dir_ / "velkodar.pid")); // no end steps
    }

    TTempDir dir_ { "vkdrep" };
    TTmuxSession tmux_;
};

TEST_F(ReportsBinary, CtrlCGivesTheControlCReport)
{
    StartIntoMainLoop();
    tmux_.SendKeys("C-c");
    EXPECT_EQ(WaitForExit(30), 1) << Screen();
    ExpectCrashReport({ "Exception: ControlC.", "I got the \"kill\" signal." }, "Exception: ControlC.");
}

TEST_F(ReportsBinary, TerminateSignalGivesTheControlCReport)
{
    StartIntoMainLoop();
    ASSERT_GT(DaemonPid(), 0);
    kill(DaemonPid(), SIGTERM);
    EXPECT_EQ(WaitForExit(30), 1) << Screen();
    ExpectCrashReport({ "Exception: ControlC.", "I got the \"kill\" signal." }, "Exception: ControlC.");
}

// The terminal going away, Ctrl+\ and the user signals are requests to end as SIGTERM is.
class RequestToEnd : public ReportsBinary, public ::testing::WithParamInterface<int> { };

TEST_P(RequestToEnd, GivesTheControlCReportAndGivesTheTerminalBack)
{
    StartIntoMainLoop();
    ASSERT_GT(DaemonPid(), 0);
    kill(DaemonPid(), GetParam());
    EXPECT_EQ(WaitForExit(30), 1) << Screen();
    ExpectCrashReport({ "Exception: ControlC.", "I got the \"kill\" signal." }, "Exception: ControlC.");
    const std::string settings = ReadText("stty");
    EXPECT_NE(settings.find(" icanon "), std::string::npos) << settings;
    EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
}

INSTANTIATE_TEST_SUITE_P(Signals, RequestToEnd, ::testing::Values(SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2),
    [](const auto& signo) { return std::string(sigabbrev_np(signo.param)); });

TEST_F(ReportsBinary, FatalSignalIsReportedReadablyFromTheHandler)
{
    StartIntoMainLoop();
    ASSERT_GT(DaemonPid(), 0);
    kill(DaemonPid(), SIGSEGV);
    EXPECT_EQ(WaitForExit(30), 1) << Screen();
    ExpectCrashReport({ "Execption: AccessViolation." }, "Exception: AccessViolation.");
}

TEST_F(ReportsBinary, ConfigurationThatFailsAtStartGivesTheConfigurationLinesAndNoLog)
{
    // Found, but the store cannot read it: reading a process's memory at offset 0 fails.
    fs::create_symlink("/proc/self/mem", dir_ / "velkodar.cfg");
    Start();
    EXPECT_EQ(WaitForExit(30), 1) << Screen();
    std::vector<std::string> lines = {
        "reading config velkodar.cfg...",
        "Exception: Error in config file.",
        "           Likely a problem with a date/time format.",
        "           Please make sure that every date/time statement corresponds",
        "           to your local date/time format.",
        "",
        "",
    };
    lines.insert(lines.end(), kHelpBlock.begin(), kHelpBlock.end());
    ExpectLinesInOrder(Screen(), lines);
    EXPECT_FALSE(fs::exists(dir_ / "velkodar.log"));
    EXPECT_FALSE(fs::exists(dir_ / "velkodar.pid"));
}

} // namespace
