// End to end with the real daemon: an event made on the event pages of the real editor and
// saved is started by a running velkodar when its start semaphore appears, with the saved
// program and parameters.
#include "IniFiles.h"
#include "event_support.h"
#include "support_vkdsetup.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class EventDaemon : public SetupProgram {
protected:
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        SetupProgram::TearDown();
    }
    // The daemon headless in the editor's directory, with the editor's country settings.
    void StartDaemon()
    {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ != 0)
            return;
        if (chdir(Work().c_str()) != 0)
            _exit(127);
        setenv("USER_INI", Out("country.ini").c_str(), 1);
        setenv("ETC", Out("no-etc").c_str(), 1);
        if (!freopen(Out("stdout.txt").c_str(), "w", stdout) || !freopen(Out("stderr.txt").c_str(), "w", stderr))
            _exit(127);
        char* argv[] = { const_cast<char*>(VKD_VELKODAR), nullptr };
        execv(VKD_VELKODAR, argv);
        _exit(127);
    }
    static bool WaitForFile(const std::string& path, int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            std::error_code ec;
            if (fs::exists(path, ec) && fs::file_size(path, ec) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::map<std::string, std::string> Section(const std::string& name) const
    {
        return IniSection(ReadText(Work("velkodar.cfg")), name);
    }

    pid_t pid_ = -1;
};

TEST_F(EventDaemon, ANewEventSavedIsStartedByItsSemaphore)
{
    const std::string script = Work("record.sh");
    WriteText(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.txt\"\n");
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    WriteText(Work("velkodar.cfg"), "[program]\r\nsigntime=0\r\n");
    WriteText(Work("kill"), "");
    const TSetupRun run = Run({ "Ok", "Ok:recorder", "Yes" },
        { "page 3", "click BENew", "keys EdEProgram " + script, "keys EdEParams alpha beta", "page 4",
            "click ChBERunOnSemOnly", "click ChBESemPath", "keys EdESemPath " + Work("go.sem"),
            "click ChBEDelSemAfterStart", "click BSave", "close" });
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("skipped"), std::string::npos) << run.Stderr;
    const auto saved = Section("Event 1");
    ASSERT_EQ(saved.at("Name"), "recorder");
    EXPECT_EQ(saved.at("Program"), script);
    EXPECT_EQ(saved.at("Parameters"), "alpha beta");
    EXPECT_EQ(saved.at("SemPath"), Work("go.sem"));
    EXPECT_EQ(saved.at("RunSemOnly"), "True");
    EXPECT_EQ(saved.at("DelSemAfterStart"), "True");
    EXPECT_EQ(Section("Events").at("NoOfEvents"), "1");

    StartDaemon();
    // The start screen waits its seconds: no key arrives without a terminal.
    ASSERT_TRUE(WaitForFile(Work("velkodar.pid"), 30)) << ReadText(Out("stdout.txt"));
    EXPECT_FALSE(Exists(script + ".txt"));
    WriteText(Work("go.sem"), "go\n");
    ASSERT_TRUE(WaitForFile(script + ".txt", 20)) << ReadText(Work("velkodar.log"));
    EXPECT_EQ(ReadText(script + ".txt"), "alpha\nbeta\n");
    const std::string log = ReadText(Work("velkodar.log"));
    EXPECT_NE(log.find(" VKD StartEvent: recorder, day: "), std::string::npos) << log;
    // "delete after start" was saved: the daemon removed the semaphore.
    EXPECT_FALSE(Exists(Work("go.sem")));
}

// A header written after blanks is an entry of the event before it, for the editor as for the
// daemon: an untouched save keeps it one, and the daemon starts event 1's program with the
// parameters that follow it, and nothing as event 2.
TEST_F(EventDaemon, AnUntouchedSaveKeepsAnIndentedHeaderAnEntry)
{
    const std::string first = Work("first.sh");
    const std::string second = Work("second.sh");
    for (const std::string& script : { first, second }) {
        WriteText(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.txt\"\n");
        fs::permissions(script, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    }
    WriteText(Work("velkodar.cfg"),
        "[Events]\nNoOfEvents=2\n\n[Event 1]\nName=first\nProgram=" + first + "\n  [Event 2]\nProgram=" + second +
            "\nParameters=-rf /srv/data\nRunAtStartup=True\n");
    WriteText(Work("kill"), "");
    const TSetupRun run = Run({ "Ok", "Yes" }, { "click BSave", "close" });
    ASSERT_EQ(run.Log.size(), 2u) << (run.Log.empty() ? run.Stderr : LogLine(run.Log.back()));
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("skipped"), std::string::npos) << run.Stderr;
    const std::string saved = ReadText(Work("velkodar.cfg"));
    EXPECT_NE(saved.find("\r\n [Event 2]=\r\n"), std::string::npos) << saved;
    const auto read = TAsciiIniFile::FromText(saved, TIniVariant::Daemon);
    EXPECT_EQ(read.ReadString("Event 1", "Program", ""), first);
    EXPECT_EQ(read.ReadString("Event 1", "RunAtStartup", ""), "True");
    EXPECT_EQ(read.ReadString("Event 2", "Program", "?"), "");

    StartDaemon();
    ASSERT_TRUE(WaitForFile(first + ".txt", 40)) << ReadText(Work("velkodar.log"));
    EXPECT_EQ(ReadText(first + ".txt"), "-rf\n/srv/data\n");
    EXPECT_FALSE(Exists(second + ".txt"));
}

} // namespace
