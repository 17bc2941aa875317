// The editor's save against the real daemon: velkodar runs on a terminal of its own (a tmux
// server) in the editor's directory, both with one set of country settings; a save is read
// within a pass and shows on the daemon's internal-parameters screen.
#include "RunCommand.h"
#include "ShellWords.h"
#include "support_vkdsetup.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class WithDaemon : public SetupProgram {
protected:
    void SetUp() override
    {
        SetupProgram::SetUp();
        WriteText(Work("kill"), "");
        if (!RunCommand("tmux -V"))
            GTEST_SKIP() << "tmux is not installed";
        std::random_device random;
        socket_ = "vkds" + std::to_string(getpid()) + "x" + std::to_string(random() % 1000000);
    }
    void TearDown() override
    {
        if (!socket_.empty())
            RunCommand(Tmux("kill-server"));
        SetupProgram::TearDown();
    }
    std::string Tmux(const std::string& args) const { return "tmux -L " + socket_ + " -f /dev/null " + args; }

    // The daemon in the editor's directory, past its start screen.
    void StartDaemon()
    {
        WriteText(Out("run.sh"),
            "cd " + ShellWord(Work()) + " || exit 1\nexport USER_INI=" + ShellWord(Out("country.ini")) +
                "\nexport ETC=" + ShellWord(Out("no-etc")) + "\nexec " + ShellWord(VKD_VELKODAR) + "\n");
        ASSERT_TRUE(
            RunCommand(Tmux("new-session -d -s vkd -x 80 -y 50 " + ShellWord("sh " + ShellWord(Out("run.sh"))))));
        ASSERT_TRUE(WaitFor("press any key to continue or wait...")) << Pane();
        RunCommand(Tmux("send-keys -t vkd Space"));
        ASSERT_TRUE(WaitFor("No. of Events: 1")) << Pane();
    }
    std::string Pane() const { return RunCommand(Tmux("capture-pane -p -t vkd")).value_or(""); }
    bool WaitFor(const std::string& text, int seconds = 20) const
    {
        for (int tick = 0; tick < seconds * 10; ++tick) {
            if (Pane().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Number of times the daemon has read the configuration again, from its log.
    int Rereads() const
    {
        const std::string log = ReadText(Work("velkodar.log"));
        int count = 0;
        for (std::size_t at = log.find("config read."); at != std::string::npos; at = log.find("config read.", at + 1))
            ++count;
        return count;
    }
    bool WaitForRereads(int count, int seconds = 20) const
    {
        for (int tick = 0; tick < seconds * 10; ++tick) {
            if (Rereads() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The editor sets its editor field and saves.
    void SaveEditor(const std::string& editor)
    {
        const TSetupRun run = Run({ "Ok", "Yes" }, { "keys CBEditor " + editor, "click BSave", "close" });
        ASSERT_EQ(run.Log.size(), 2u) << (run.Log.empty() ? run.Stderr : LogLine(run.Log.back()));
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
        ASSERT_NE(ReadText(Work("velkodar.cfg")).find("=" + editor + "\r\n"), std::string::npos);
    }
    // The internal-parameters screen shows the editor; back to the main screen.
    void ExpectEditorShown(const std::string& editor)
    {
        RunCommand(Tmux("send-keys -t vkd -l w"));
        EXPECT_TRUE(WaitFor("Editor            : " + editor)) << Pane();
        RunCommand(Tmux("send-keys -t vkd -l x"));
        ASSERT_TRUE(WaitFor("No. of Events: 1")) << Pane();
    }

    std::string socket_;
};

// One event that never starts: the daemon stops without events.
const char* const kEvent = "[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=idle\r\nProgram=true\r\n"
                           "RunSemOnly=True\r\nSemPath=never.sem\r\n";

TEST_F(WithDaemon, ReadsTheSavedFileWithinAPassAndShowsTheSavedEditor)
{
    WriteText(Work("velkodar.cfg"), std::string("[program]\r\nEditor=old.exe\r\nCheckConfig=True\r\n") + kEvent);
    StartDaemon();
    ExpectEditorShown("old.exe");
    const int before = Rereads();
    SaveEditor("new.exe");
    ASSERT_TRUE(WaitForRereads(before + 1)) << ReadText(Work("velkodar.log"));
    EXPECT_NE(ReadText(Work("velkodar.log")).find("detected config change."), std::string::npos);
    ExpectEditorShown("new.exe");
    // The key keeps the letter case it had in the file.
    EXPECT_NE(ReadText(Work("velkodar.cfg")).find("Editor=new.exe\r\n"), std::string::npos);
}

TEST_F(WithDaemon, AFileWithoutCheckConfigStillHasTheSecondSaveRead)
{
    WriteText(Work("velkodar.cfg"), std::string("[program]\r\nEditor=old.exe\r\n") + kEvent);
    StartDaemon();
    const int before = Rereads();
    SaveEditor("one.exe");
    ASSERT_TRUE(WaitForRereads(before + 1)) << ReadText(Work("velkodar.log"));
    EXPECT_NE(ReadText(Work("velkodar.cfg")).find("CheckConfig=True\r\n"), std::string::npos);
    SaveEditor("two.exe");
    ASSERT_TRUE(WaitForRereads(before + 2)) << ReadText(Work("velkodar.log"));
    ExpectEditorShown("two.exe");
}

} // namespace
