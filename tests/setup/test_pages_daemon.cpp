// The editor's save against the real daemon: velkodar runs on a terminal of its own (a tmux
// server) in the editor's directory, both with one set of country settings; a save is read
// within a pass and shows on the daemon's internal-parameters screen.
#include "PollUntil.h"
#include "ShellWords.h"
#include "TmuxSession.h"
#include "support_vkdsetup.h"

#include <string>

namespace {

class WithDaemon : public SetupProgram {
protected:
    void SetUp() override
    {
        SetupProgram::SetUp();
        WriteText(Work("kill"), "");
        if (!TTmuxSession::Available())
            GTEST_SKIP() << "tmux is not installed";
    }

    // The daemon in the editor's directory, past its start screen.
    void StartDaemon()
    {
        ASSERT_TRUE(tmux_.Start({ .Command = "exec " + ShellWord(VKD_VELKODAR),
            .Lines = 50,
            .Environment = { "USER_INI=" + Out("country.ini"), "ETC=" + Out("no-etc") },
            .Directory = Work() }));
        ASSERT_TRUE(tmux_.WaitForText("press any key to continue or wait...")) << Pane();
        tmux_.SendKeys("Space");
        ASSERT_TRUE(tmux_.WaitForText("No. of Events: 1")) << Pane();
    }
    std::string Pane() const { return tmux_.Capture(); }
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
        return PollUntil([&] { return Rereads() >= count; }, seconds);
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
        tmux_.SendText("w");
        EXPECT_TRUE(tmux_.WaitForText("Editor            : " + editor)) << Pane();
        tmux_.SendText("x");
        ASSERT_TRUE(tmux_.WaitForText("No. of Events: 1")) << Pane();
    }

    TTmuxSession tmux_;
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
