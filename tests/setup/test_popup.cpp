// The note program popup.exe: its command line, the note it shows, its window under a real X
// server (Xvfb, driven with xdotool) and its end without a display.
#include "Files.h"
#include "TempDir.h"
#include "support_desktop.h"
#include "upopup.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(PopupArgs, TakeABeepLevelThenATextOrAFile)
{
    // The level and "-f" count as options only when more words follow: "-b4" "-f" "/n/e2note.vkd"
    // gives level 4 and a file, whether or not the path is joined to "-f". Remaining words are
    // joined with one space, and an empty list gives no note at all.
    const struct {
        QStringList Args;
        std::optional<TPopupNote> Note;
    } cases[] = {
        { { "-b2", "Lunch at noon" }, TPopupNote { 2, false, "Lunch at noon" } },
        { { "hello" }, TPopupNote { 0, false, "hello" } },
        { { "-f/tmp/my dir/e1note.vkd" }, TPopupNote { 0, true, "/tmp/my dir/e1note.vkd" } },
        { { "-b4", "-f", "/n/e2note.vkd" }, TPopupNote { 4, true, "/n/e2note.vkd" } },
        { { "two", "words" }, TPopupNote { 0, false, "two words" } },
        // A lone word is the note, also when it looks like an option.
        { { "-b3" }, TPopupNote { 0, false, "-b3" } },
        { { "-f" }, TPopupNote { 0, false, "-f" } },
        { {}, std::nullopt },
        { { "-b1" }, TPopupNote { 0, false, "-b1" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const auto note = ParsePopupArgs(c.Args);
        // After this assertion both sides agree on whether there is a note, so testing note alone
        // is enough before c.Note is dereferenced. A mismatch ends the whole test, later cases
        // included.
        ASSERT_EQ(note.has_value(), c.Note.has_value());
        if (note) {
            EXPECT_EQ(note->Beeps, c.Note->Beeps);
            EXPECT_EQ(note->FromFile, c.Note->FromFile);
            EXPECT_EQ(note->Text, c.Note->Text);
        }
    }
}

class PopupProgram : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.kill();
            xvfb_.waitForFinished();
        }
    }
    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    QProcessEnvironment Environment(const QString& display) const
    {
        return DesktopEnvironment(dir_.Path().string(), display);
    }
    // Runs a program to its end; its standard output.
    QString Run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int* code = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(20000)) << program.toStdString() << " " << args.join(' ').toStdString();
        if (code)
            *code = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Starts Xvfb on a free display; its name (":N").
    QString StartXvfb()
    {
        xvfb_.setProcessEnvironment(Environment({}));
        xvfb_.start("Xvfb", { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24" });
        if (!xvfb_.waitForStarted(10000))
            return {};
        QByteArray number;
        while (!number.contains('\n') && xvfb_.waitForReadyRead(10000))
            number += xvfb_.readAllStandardOutput();
        return number.trimmed().isEmpty() ? QString() : ":" + QString::fromLatin1(number.trimmed());
    }

    TTempDir dir_ { "vkdpopup-" };
    QProcess xvfb_;
};

TEST_F(PopupProgram, WithoutADisplayEndsWithOneAndSaysWhy)
{
    QProcess p;
    p.setProcessEnvironment(Environment({}));
    p.start(VKD_POPUP, { "-b2", "Lunch" });
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).toStdString(),
        "popup.exe: cannot show the note: no display (DISPLAY is not set)\n");
    // A display that does not answer ends the same way, not with an abort.
    p.setProcessEnvironment(Environment(":97"));
    p.start(VKD_POPUP, { "Lunch" });
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    // Only the start of the message is compared here, while the case without DISPLAY fixes the
    // whole text.
    EXPECT_NE(QString::fromUtf8(p.readAllStandardError()).toStdString().find("popup.exe: cannot show the note"),
        std::string::npos);
}

TEST_F(PopupProgram, WithoutANotePrintsItsUsage)
{
    QProcess p;
    p.setProcessEnvironment(Environment({}));
    p.start(VKD_POPUP, {});
    ASSERT_TRUE(p.waitForFinished(20000));
    // No display is set here either, yet the code is 2 and not 1: the arguments are judged before
    // the display is needed.
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).toStdString(), PopupUsage);
}

TEST_F(PopupProgram, TheWindowShowsTheTextOrTheFilesLines)
{
    // The file's line breaks become "\n" and the last one is dropped, while the quotes stay. A
    // missing file throws instead of giving an empty note.
    const std::string file = File("e1note.vkd", "first\r\nsecond \"line\"\r\n");
    EXPECT_EQ(NoteTextOf({ 0, true, QString::fromStdString(file) }), "first\nsecond \"line\"");
    EXPECT_EQ(NoteTextOf({ 2, false, "Lunch" }), "Lunch");
    EXPECT_THROW(NoteTextOf({ 0, true, QString::fromStdString((dir_ / "none").string()) }), std::runtime_error);
    TPopupWindow window("a note");
    EXPECT_EQ(window.Text->toPlainText(), "a note");
    EXPECT_TRUE(window.Text->isReadOnly());
    EXPECT_EQ(window.windowTitle(), "Note");
}

TEST_F(PopupProgram, UnderXvfbShowsTheNoteUntilItIsClosed)
{
    // A missing tool fails the test instead of skipping it.
    ASSERT_FALSE(QStandardPaths::findExecutable("Xvfb").isEmpty()) << "Xvfb is missing: run scripts/deps";
    ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is missing: run scripts/deps";
    const QString display = StartXvfb();
    ASSERT_FALSE(display.isEmpty());
    QProcessEnvironment env = Environment(display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    const std::string file = File("e3note.vkd", "Call the dentist\r\nat 10 o'clock\r\n");

    QProcess popup;
    popup.setProcessEnvironment(env);
    popup.start(VKD_POPUP, { "-b2", QString::fromStdString("-f" + file) });
    ASSERT_TRUE(popup.waitForStarted(10000));
    // "--sync" makes xdotool wait until a visible window has exactly this title, so no sleep is
    // needed after the start. If none appears, Run's 20 seconds run out and the assertion below
    // prints what the program wrote to standard error.
    const QString window = Run("xdotool", { "search", "--sync", "--onlyvisible", "--name", "^Note$" }, env).trimmed();
    ASSERT_FALSE(window.isEmpty()) << popup.readAllStandardError().toStdString();
    // The search prints one window per line and the first is used. The focus has to be set before
    // the keys, because "xdotool key" without a window sends them to the focused one, and no
    // window manager runs here to give the focus.
    Run("xdotool", { "windowfocus", "--sync", window.section('\n', 0, 0) }, env);
    Run("xdotool", { "key", "--clearmodifiers", "ctrl+a", "ctrl+c" }, env);
    // The shown text is read through the X clipboard by a second program. The popup has to be
    // alive for this, since an X selection is served by the program that owns it.
    EXPECT_EQ(Run(VKD_CLIPBOARD_TEXT, {}, env).toStdString(), "Call the dentist\nat 10 o'clock");
    EXPECT_EQ(popup.state(), QProcess::Running);

    Run("xdotool", { "key", "Return" }, env);
    ASSERT_TRUE(popup.waitForFinished(20000));
    EXPECT_EQ(popup.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(popup.exitCode(), 0) << popup.readAllStandardError().toStdString();
}

} // namespace
