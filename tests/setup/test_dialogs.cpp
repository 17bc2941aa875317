// The dialog interface answered from a script, its log, and the error handling of handlers.
#include "Errors.h"
#include "uhandler.h"
#include "uscreendialogs.h"
#include "uscripteddialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Every test gets a fresh fixture from gtest, so its log starts empty in a directory of its own.
// The dialogs object writes one line per box to "log", with tabs between the columns, and LogLines
// reads that file back without going through the dialogs' own code.
class Dialogs : public ::testing::Test {
protected:
    TScriptedDialogs Make(const QStringList& answers) { return TScriptedDialogs(answers, dir_.filePath("log")); }
    std::vector<std::string> LogLines()
    {
        // If no box was logged and the file does not exist, the stream fails at once and the
        // result is empty. Tests that index the lines therefore assert the size first.
        std::ifstream in(dir_.filePath("log").toStdString());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    QTemporaryDir dir_;
};

TEST_F(Dialogs, MessageBoxesTakeTheirAnswersInOrder)
{
    using B = TMsgButton;
    // "Close" stands for shutting the box without a button. The rows fix what it becomes: Cancel
    // where there is one, even beside No; else No; else the single Ok.
    const struct {
        TMsgButtons Buttons;
        const char* Answer;
        TMsgButton Pressed;
        const char* Names;
    } cases[] = {
        { { B::Yes, B::Cancel }, "Yes", B::Yes, "Yes,Cancel" },
        { { B::Yes, B::Cancel }, "Close", B::Cancel, "Yes,Cancel" },
        { { B::Yes, B::No }, "Close", B::No, "Yes,No" },
        { { B::Yes, B::No, B::Cancel }, "Close", B::Cancel, "Yes,No,Cancel" },
        { { B::Yes, B::No, B::Cancel }, "No", B::No, "Yes,No,Cancel" },
        { { B::Ok }, "Close", B::Ok, "Ok" },
        { { B::Ok, B::Cancel }, "Ok", B::Ok, "Ok,Cancel" },
    };
    QStringList answers;
    for (const auto& c : cases)
        answers << c.Answer;
    // One object answers all the rows. A box that took two answers, or none, would shift every
    // later row, so the results also prove the order.
    TScriptedDialogs dialogs = Make(answers);
    for (const auto& c : cases)
        EXPECT_EQ(dialogs.MessageBox(TMsgKind::Warning, "line one\n\rline two", c.Buttons), c.Pressed) << c.Answer;
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), std::size(cases));
    // The log keeps the scripted answer, not the button it led to: the second row presses Cancel
    // but is logged as "Yes,Cancel", "Close", "-". The last column is "-" for a box without a
    // beep.
    for (std::size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i],
            std::string("warning\tWarning\tline one\\n\\rline two\t") + cases[i].Names + "\t" + cases[i].Answer +
                "\t-");
}

// A real box (no answers): the system's line break LF CR is one line break on the screen, and
// the log keeps the text as it was given.
TEST_F(Dialogs, TheBoxShowsTheLineBreakAsOneBreak)
{
    TScreenDialogs dialogs(dir_.filePath("log"));
    QString shown;
    // This must be queued before MessageBox, which blocks until the box is closed. The timer then
    // fires inside the box's own event loop, where the box is the active modal widget and can be
    // read and clicked.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(dialogs.MessageBox(TMsgKind::Question, "Really delete" + QString("\n\r") + "to the current event?",
                  { TMsgButton::Yes, TMsgButton::No }),
        TMsgButton::Yes);
    EXPECT_EQ(shown, "Really delete\nto the current event?");
    EXPECT_EQ(LogLines(),
        std::vector<std::string> { "question\tQuestion\tReally delete\\n\\rto the current event?\tYes,No\tYes\t-" });
}

TEST_F(Dialogs, TheErrorBoxBeepsAndEscapesItsText)
{
    TScriptedDialogs dialogs = Make({ "Ok" });
    // The text holds a real tab and one backslash. The log writes them as \t and as two
    // backslashes, so a tab in a text can't be taken for a column break. The markup passes through
    // unchanged.
    dialogs.ShowMessage("tab\there\\ <b>bold</b>");
    EXPECT_EQ(LogLines(), std::vector<std::string> { "error\tError\ttab\\there\\\\ <b>bold</b>\tOk\tOk\tbeep" });
}

TEST_F(Dialogs, InputQueryTakesTheTypedTextOrKeepsItsOwn)
{
    // The three forms of answer: "Ok:" with a text replaces the caller's string, "Cancel" returns
    // false and leaves it alone, and a bare "Ok" accepts what is already there.
    TScriptedDialogs dialogs = Make({ "Ok:other.exe", "Cancel", "Ok" });
    QString text = "something.exe";
    EXPECT_TRUE(dialogs.InputQuery("A program to kill", "name?", text));
    EXPECT_EQ(text, "other.exe");
    // The first call left "other.exe" here. It is set back so that the next two calls can show the
    // string unchanged.
    text = "something.exe";
    EXPECT_FALSE(dialogs.InputQuery("A program to kill", "name?", text));
    EXPECT_EQ(text, "something.exe");
    EXPECT_TRUE(dialogs.InputQuery("A program to kill", "name?", text));
    EXPECT_EQ(text, "something.exe");
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 3u);
    // The last column is the text the box opened with, so "other.exe" appears just in the answer
    // column.
    EXPECT_EQ(log[0], "input\tA program to kill\tname?\tOk,Cancel\tOk:other.exe\t-\tsomething.exe");
    EXPECT_EQ(log[1], "input\tA program to kill\tname?\tOk,Cancel\tCancel\t-\tsomething.exe");
}

TEST_F(Dialogs, TheFileDialogStartsFromTheFileChosenLast)
{
    TScriptedDialogs dialogs = Make({ "File:/tmp/chosen.exe", "Cancel" });
    QFileDialog dialog;
    dialog.setWindowTitle("Open");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialogs.RunFileDialog(dialog), std::optional<QString>("/tmp/chosen.exe"));
    EXPECT_EQ(dialogs.RunFileDialog(dialog), std::nullopt);
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].substr(0, 5), "file\t");
    // The second run was cancelled, yet its line names /tmp/chosen.exe: the file chosen in the
    // first run is where the second one starts.
    EXPECT_NE(log[1].find("\t/tmp/chosen.exe\tOpen,Cancel\tCancel\t"), std::string::npos) << log[1];
}

TEST_F(Dialogs, AnExceptionInAHandlerIsShownAndEndsOnlyThatHandler)
{
    TScriptedDialogs dialogs = Make({ "Ok", "Ok" });
    bool after = false;
    RunHandler(dialogs, [&] {
        throw EInOutError("cannot write velkodar.cfg", 13);
        after = true;
    });
    // An int carries no message and is no std::exception, so its box reads "Unknown error" instead
    // of a text from the exception.
    RunHandler(dialogs, [] { throw 42; });
    int ran = 0;
    // A handler that throws nothing runs normally after the two failures and adds no box, which is
    // why the log below has exactly two lines.
    RunHandler(dialogs, [&] { ++ran; });
    EXPECT_FALSE(after);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(LogLines(),
        (std::vector<std::string> {
            "error\tError\tcannot write velkodar.cfg\tOk\tOk\tbeep", "error\tError\tUnknown error\tOk\tOk\tbeep" }));
}

} // namespace
