// The real daemon, started headless in a temporary directory.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class StartupBinary : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/vkde2eXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        WriteText("country.ini", "[PM_National]\r\niDate=0\r\niTime=1\r\n");
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    void WriteText(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string ReadText(const std::string& name)
    {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Starts the daemon with its output into a file, in the temporary directory.
    void Start(const std::vector<std::string>& args)
    {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0)
                _exit(127);
            setenv("USER_INI", (dir_ / "country.ini").c_str(), 1);
            setenv("ETC", (dir_ / "no-etc").c_str(), 1);
            FILE* out = freopen((dir_ / "stdout.txt").c_str(), "w", stdout);
            FILE* err = freopen((dir_ / "stderr.txt").c_str(), "w", stderr);
            (void)out;
            (void)err;
            std::vector<char*> argv{const_cast<char*>(VKD_VELKODAR)};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(VKD_VELKODAR, argv.data());
            _exit(127);
        }
    }
    // Exit code, or -1 when the daemon still runs after the given seconds.
    int Wait(int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    bool WaitForFile(const std::string& name, int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (fs::exists(dir_ / name))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    fs::path dir_;
    pid_t pid_ = -1;
};

TEST_F(StartupBinary, MissingConfigurationEndsWithCodeOneAndTheMessage)
{
    Start({"-cnone.cfg"});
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
