// The end of the real program and the position write of a hide: closing saves nothing, a hide
// writes only a changed position, and a failed write leaves the program running.
#include "support_vkdsetup.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Laid out as the store writes it, so a rewrite changes only the values written.
const char* const kConfig = "[program]\r\n\r\nsigntime=0\r\neditor=tedit.exe\r\nCheckConfig=True\r\n\r\n"
                            "[positions]\r\n\r\nmainleft=10\r\nmaintop=20\r\n\r\n"
                            "[internet]\r\n\r\nEmailTo=a@b\r\n\r\n"
                            "[Events]\r\n\r\nNoOfEvents=0\r\n\r\n";

class End : public SetupProgram {
protected:
    void SetUp() override
    {
        SetupProgram::SetUp();
        WriteText(Work("velkodar.cfg"), kConfig);
        WriteText(Work("kill"), "");
        // An old time stamp, so that any rewrite shows.
        fs::last_write_time(Work("velkodar.cfg"), fs::file_time_type::clock::now() - std::chrono::hours(1));
        stamp_ = fs::last_write_time(Work("velkodar.cfg"));
    }
    bool Untouched()
    {
        return ReadText(Work("velkodar.cfg")) == kConfig && fs::last_write_time(Work("velkodar.cfg")) == stamp_;
    }
    fs::file_time_type stamp_;
};

TEST_F(End, ClosingAfterEditsSavesNothing)
{
    const TSetupRun run = Run({ "Ok" },
        { "click ChBCheckConfig", "page 2", "keys EdEmailTo someone@else", "click ChBEmailLog", "page 1",
            "keys EdLogPath /var/log", "dump " + Out("dump"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    const auto dump = ReadDump(Out("dump"));
    EXPECT_FALSE(dump.at("FMain.ChBCheckConfig")["checked"].toBool());
    EXPECT_EQ(dump.at("FMain.EdEmailTo")["text"].toString(), "someone@else");
    EXPECT_TRUE(dump.at("FMain.ChBEmailLog")["checked"].toBool());
    EXPECT_EQ(dump.at("FMain.EdLogPath")["text"].toString(), "/var/log");
    EXPECT_EQ(run.Log.size(), 1u);
    EXPECT_EQ(run.Stderr.find("skipped"), std::string::npos) << run.Stderr;
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(fs::file_size(Work("kill")), 0u);
}

TEST_F(End, AHideWithoutAMoveWritesNothing)
{
    const TSetupRun run = Run({ "Ok" }, { "hide", "hide", "dump " + Out("dump"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(Untouched());
    // Shown again, the window is still the one start-up made.
    const auto dump = ReadDump(Out("dump"));
    EXPECT_TRUE(dump.at("FMain")["visible"].toBool());
    EXPECT_EQ(dump.at("FMain")["x"].toInt(), 10);
    EXPECT_EQ(dump.at("FMain")["y"].toInt(), 20);
    EXPECT_EQ(run.Log.size(), 1u);
}

TEST_F(End, AMoveThenAHideWritesOnlyThePosition)
{
    const TSetupRun run = Run({ "Ok" }, { "move 130 140", "hide", "hide", "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Log.size(), 1u);
    std::string expected = kConfig;
    expected.replace(expected.find("mainleft=10"), 11, "mainleft=130");
    expected.replace(expected.find("maintop=20"), 10, "maintop=140");
    EXPECT_EQ(ReadText(Work("velkodar.cfg")), expected);
}

TEST_F(End, AFailedPositionWriteIsShownAndTheProgramGoesOn)
{
    if (!CanRunUnprivileged())
        GTEST_SKIP() << "the unprivileged user cannot reach the program";
    // A directory the program may not write: the store's write-back fails.
    fs::permissions(Work(),
        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
            fs::perms::others_exec);
    const TSetupRun run = Run({ "Ok", "Ok", "Ok" }, { "move 130 140", "hide", "dump " + Out("dump"), "hide", "close" },
        { .Etc = {}, .Cwd = {}, .Unprivileged = true });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    ASSERT_EQ(run.Log.size(), 3u) << run.Stderr;
    for (int i : { 1, 2 }) {
        EXPECT_EQ(run.Log[i][0], "error");
        EXPECT_EQ(run.Log[i][1], "Error");
        EXPECT_FALSE(run.Log[i][2].empty());
        EXPECT_EQ(run.Log[i][5], "beep");
    }
    // The action after the failed hide was carried out.
    EXPECT_TRUE(Exists(Out("dump")));
    EXPECT_TRUE(Untouched());
}

} // namespace
