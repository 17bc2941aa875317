// Every message box, input dialog and file dialog of the editor. A person answers them on the
// screen; a test answers them in advance from the file named by VKDSETUP_DIALOGS, and every box
// shown is written to the file named by VKDSETUP_DIALOG_LOG.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QFileDialog;
class QWidget;

enum class TMsgKind { Information, Warning, Error, Question };
enum class TMsgButton { Yes, No, Ok, Cancel };
using TMsgButtons = std::vector<TMsgButton>;

// Exit code of a test whose answers ran out or did not fit the box.
constexpr int kDialogScriptExit = 97;

class TDialogs {
public:
    // Reads VKDSETUP_DIALOGS and VKDSETUP_DIALOG_LOG; without them every box is a real one.
    static std::unique_ptr<TDialogs> FromEnvironment();
    TDialogs(std::optional<QStringList> answers, QString logFile);

    // A modal box of the kind with the buttons; the button pressed. Closing the box counts as
    // its Cancel, else No, else the only button.
    TMsgButton MessageBox(TMsgKind kind, const QString& text, const TMsgButtons& buttons);
    // The error box: a beep, then an error box with the caption "Error" and the button Ok.
    void ShowMessage(const QString& text);
    // A modal input dialog; true and the text on Ok.
    bool InputQuery(const QString& caption, const QString& prompt, QString& text);
    // Runs the open-file dialog modally; the chosen file's full name, or none on Cancel. A
    // scripted answer is selected in the dialog, so the next run starts from it.
    std::optional<QString> RunFileDialog(QFileDialog& dialog);

    // The window that boxes belong to when none of the program's windows is active.
    void SetParentWindow(QWidget* parent) { parent_ = parent; }
    // The window a box belongs to and is centred on: the program's active window, so that a
    // dialog's box stays with the dialog and the dialog is on top again after it; else the main
    // window.
    QWidget* Owner() const;

    static QString Caption(TMsgKind kind);
    // The log's escapes: LF as \n, CR as \r, a tab as \t, a backslash as \\.
    static QString Escape(const QString& text);

private:
    // The next answer, or ends the program with kDialogScriptExit after logging the box.
    QString NextAnswer(const QString& kind, const QString& caption, const QString& text, const QString& buttons,
        bool beep, const QString& extra);
    [[noreturn]] void Fail(const QString& kind, const QString& caption, const QString& text, const QString& buttons,
        bool beep, const QString& extra, const QString& why);
    void Log(const QString& kind, const QString& caption, const QString& text, const QString& buttons,
        const QString& answer, bool beep, const QString& extra = {});
    TMsgButton RunMessageBox(TMsgKind kind, const QString& text, const TMsgButtons& buttons, QString& answer);

    std::optional<QStringList> answers_;
    int next_ = 0;
    QString logFile_;
    QWidget* parent_ = nullptr;
};

QString ButtonName(TMsgButton button);
QString KindName(TMsgKind kind);
