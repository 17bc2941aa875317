// Every message box, input dialog and file dialog of the editor goes through one interface: a
// person answers them on the screen (uscreendialogs), a test answers them in advance
// (uscripteddialogs). Both write every box shown to a log file when they are given one.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QFileDialog;
class QWidget;

enum class TMsgKind { Information, Warning, Error, Question };
enum class TMsgButton { Yes, No, Ok, Cancel };
using TMsgButtons = std::vector<TMsgButton>;

// What one box or dialog shows, as its log line gives it.
struct TDialogShown {
    QString Kind; // information, warning, error, question, input or file
    QString Caption;
    QString Text;
    QString Buttons; // joined by commas
    bool Beep = false;
    QString Extra; // the input dialog's text or the file dialog's filters; null for a box
};

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // A modal box of the kind with the buttons; the button pressed. Closing the box counts as
    // its Cancel, else No, else the only button.
    TMsgButton MessageBox(TMsgKind kind, const QString& text, const TMsgButtons& buttons);
    // The error box: a beep, then an error box with the caption "Error" and the button Ok.
    void ShowMessage(const QString& text);
    // A modal input dialog; true and the text on Ok.
    bool InputQuery(const QString& caption, const QString& prompt, QString& text);
    // Runs the open-file dialog modally; the chosen file's full name, or none on Cancel.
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

protected:
    // logFile: the log of every box shown; none when empty.
    explicit TDialogs(QString logFile);
    // Writes the box's line with its answer: kind, caption, text, buttons, answer, beep, extra.
    void Log(const TDialogShown& shown, const QString& answer) const;

private:
    // Each answers one box or dialog and sets the answer as the log writes it.
    virtual TMsgButton AnswerBox(
        TMsgKind kind, const TMsgButtons& buttons, const TDialogShown& shown, QString& logged) = 0;
    virtual bool AnswerInput(const TDialogShown& shown, QString& text, QString& logged) = 0;
    virtual std::optional<QString> AnswerFile(QFileDialog& dialog, const TDialogShown& shown, QString& logged) = 0;

    QString logFile_;
    QWidget* parent_ = nullptr;
};

QString ButtonName(TMsgButton button);
QString KindName(TMsgKind kind);
// The button that closing the box stands for: Cancel, else No, else the first button (Ok with none).
TMsgButton CloseButton(const TMsgButtons& buttons);
