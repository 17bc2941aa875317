// The editor on a desktop with a window manager (Xvfb and openbox): where the window stands, what
// minimising does, and where the keyboard goes after a dialog's error box. Real keys and clicks
// come from xdotool; the frame's place is read from the window manager's frame window.
#include "support_desktop.h"
#include "support_vkdsetup.h"

#include "Files.h"

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const char* const kTitle = "Velkodar Setup version 1.0beta3";

class DesktopProgram : public SetupProgram {
protected:
    void SetUp() override
    {
        SetupProgram::SetUp();
        if (const auto missing = DesktopToolsMissing())
            FAIL() << missing->toStdString();
        ASSERT_TRUE(desktop_.Start()) << desktop_.Error().toStdString();
        WriteText(Work("kill"), "");
    }
    // The main window once it is shown.
    QString MainWindow()
    {
        const auto window = desktop_.WaitForWindow(kTitle);
        EXPECT_TRUE(window) << "no main window";
        return window.value_or(QString());
    }
    // The frame's position as "X/Y" once the window manager placed it where expected (else the
    // last one seen).
    std::string FrameSettlesAt(const QString& window, const QPoint& expected)
    {
        std::optional<QPoint> at;
        TDesktop::WaitUntil(
            [&] {
                at = desktop_.FramePosition(window);
                return at == expected;
            },
            30);
        if (!at)
            return "no frame";
        return std::to_string(at->x()) + "/" + std::to_string(at->y());
    }
    // Closes the main window as a person does (the window manager's Alt+F4) and waits for the end.
    // A key that comes before the window manager has made the window active closes nothing, so
    // it is sent again while the program runs on.
    TSetupRun CloseMain(const QString& window)
    {
        for (int attempt = 0; attempt < 6 && !Ended(0); ++attempt) {
            desktop_.Run("xdotool", { "windowactivate", "--sync", window });
            TDesktop::WaitUntil([&] { return desktop_.ActiveWindow() == window; }, 10);
            desktop_.Run("xdotool", { "key", "--clearmodifiers", "alt+F4" });
            if (Ended(10))
                break;
        }
        return Finish(60);
    }

    TDesktop desktop_;
};

TEST_F(DesktopProgram, StartMinimiseRestoreAndCloseKeepThePositionAndWriteNothing)
{
    const std::string cfg = Work("velkodar.cfg");
    WriteText(
        cfg, "[positions]\r\nmainleft=200\r\nmaintop=150\r\n[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=one\r\n");
    // An old time stamp, so that any rewrite shows.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(cfg, past);
    const std::string bytes = ReadText(cfg);

    TRunOptions options;
    options.Desktop = &desktop_;
    ASSERT_TRUE(Start({ "Ok" }, {}, options));
    QString window = MainWindow();
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(FrameSettlesAt(window, { 200, 150 }), "200/150") << "the frame stands at the stored position";

    desktop_.Run("xdotool", { "windowminimize", "--sync", window });
    EXPECT_TRUE(TDesktop::WaitUntil([&] { return desktop_.State(window) == "Iconic"; }, 30));
    desktop_.Run("xdotool", { "windowactivate", "--sync", window });
    EXPECT_TRUE(TDesktop::WaitUntil([&] { return desktop_.State(window) == "Normal"; }, 30));
    EXPECT_EQ(FrameSettlesAt(window, { 200, 150 }), "200/150") << "restored where it was";

    const TSetupRun run = CloseMain(window);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(ReadText(cfg), bytes);
    EXPECT_TRUE(fs::last_write_time(cfg) == past) << "a minimise without a move writes nothing";

    // The next start puts the window at the same place.
    ASSERT_TRUE(Start({ "Ok" }, {}, options));
    window = MainWindow();
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(FrameSettlesAt(window, { 200, 150 }), "200/150");
    EXPECT_EQ(CloseMain(window).ExitCode, 0);
    EXPECT_TRUE(fs::last_write_time(cfg) == past);
}

// The list dialog stands in the middle of the screen at every showing, the first one too.
TEST_F(DesktopProgram, TheListDialogOpensAtTheSamePlaceEveryTime)
{
    WriteText(Work("velkodar.cfg"), "[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=one\r\n");
    TRunOptions options;
    options.Desktop = &desktop_;
    ASSERT_TRUE(Start({ "Ok" }, { "page 3", "click BEDateTimeList" }, options));
    const QString main = MainWindow();
    const auto dialog = desktop_.WaitForWindow("DateTime list");
    ASSERT_TRUE(dialog);
    // The contents of the 392 x 270 dialog in the middle of the 1280 x 1024 screen.
    const auto centred = [&] { return desktop_.ClientPosition(*dialog) == QPoint(444, 377); };
    EXPECT_TRUE(TDesktop::WaitUntil(centred, 30)) << "first showing";
    desktop_.Run("xdotool", { "windowactivate", "--sync", *dialog });
    desktop_.Run("xdotool", { "key", "--clearmodifiers", "Escape" });
    ASSERT_TRUE(TDesktop::WaitUntil([&] { return !desktop_.Viewable(*dialog); }, 30));
    // "list..." kept the focus from its click: Space presses it again.
    desktop_.Run("xdotool", { "windowactivate", "--sync", main });
    desktop_.Run("xdotool", { "key", "--clearmodifiers", "space" });
    ASSERT_TRUE(TDesktop::WaitUntil([&] { return desktop_.Viewable(*dialog); }, 30));
    EXPECT_TRUE(TDesktop::WaitUntil(centred, 30)) << "second showing";
    EXPECT_EQ(CloseMain(main).ExitCode, 0);
}

// A bad time in the list dialog: its error box belongs to the dialog, and after Ok the dialog is
// the active window again and the time field takes the keys.
TEST_F(DesktopProgram, AfterTheListDialogsErrorBoxTheDialogAndItsFieldHaveTheKeyboard)
{
    WriteText(Work("velkodar.cfg"), "[Events]\r\nNoOfEvents=1\r\n[Event 1]\r\nName=one\r\n");
    TRunOptions options;
    options.Desktop = &desktop_;
    options.Answers = false;
    ASSERT_TRUE(Start({},
        { "page 3", "click BEDateTimeList", "keys FDateTimeList.EdTime 99:99", "key FDateTimeList.EdTime Tab" },
        options));
    // Every box is a real one: the welcome box first.
    const auto welcome = desktop_.WaitForWindow("Information");
    ASSERT_TRUE(welcome);
    desktop_.Run("xdotool", { "windowactivate", "--sync", *welcome });
    desktop_.Run("xdotool", { "key", "--clearmodifiers", "Return" });

    const auto dialog = desktop_.WaitForWindow("DateTime list");
    ASSERT_TRUE(dialog);
    const auto box = desktop_.WaitForWindow("Error");
    ASSERT_TRUE(box);
    EXPECT_EQ(desktop_.TransientFor(*box).toStdString(), dialog->toStdString()) << "the box is the dialog's";
    EXPECT_TRUE(TDesktop::WaitUntil([&] { return desktop_.ActiveWindow() == *box; }, 30));
    desktop_.Run("xdotool", { "key", "--clearmodifiers", "Return" });

    EXPECT_TRUE(TDesktop::WaitUntil([&] { return desktop_.ActiveWindow() == *dialog; }, 30))
        << "active: " << desktop_.Title(desktop_.ActiveWindow()).toStdString();
    // The keys go to the time field, which holds the text of midnight again.
    desktop_.Run("xdotool", { "key", "--clearmodifiers", "ctrl+a", "ctrl+c" });
    EXPECT_EQ(desktop_.Run(VKD_CLIPBOARD_TEXT, {}).toStdString(), "00:00:00");
    EXPECT_EQ(desktop_.ActiveWindow().toStdString(), dialog->toStdString())
        << "the main window did not take the keyboard";

    const QString main = MainWindow();
    const TSetupRun run = CloseMain(main);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    ASSERT_EQ(run.Log.size(), 2u);
    EXPECT_EQ(run.Log[1][0], "error");
    EXPECT_EQ(run.Log[1][2].rfind("'99:99' is not a valid time. Example: ", 0), 0u) << run.Log[1][2];
}

} // namespace
