// The dialogs a test answers in advance, one answer a line in order: Yes, No, Ok, Cancel, Close
// (the box closed), Ok:TEXT (input dialog), File:PATH (file dialog). No dialog is shown.
#pragma once

#include "udialogs.h"

// Exit code of a test whose answers ran out or did not fit the box.
constexpr int kDialogScriptExit = 97;

class TScriptedDialogs : public TDialogs {
public:
    // logFile: the log of every box shown; none when empty.
    TScriptedDialogs(QStringList answers, QString logFile);
    // The answers of a file, one a line (a CR before the LF dropped, trailing empty lines too);
    // none when it cannot be read.
    static QStringList ReadAnswers(const QString& fileName);

private:
    TMsgButton AnswerBox(
        TMsgKind kind, const TMsgButtons& buttons, const TDialogShown& shown, QString& logged) override;
    bool AnswerInput(const TDialogShown& shown, QString& text, QString& logged) override;
    // The answer's file is selected in the dialog, so the next run starts from it.
    std::optional<QString> AnswerFile(QFileDialog& dialog, const TDialogShown& shown, QString& logged) override;

    // The next answer, or ends the program with kDialogScriptExit after logging the box.
    QString NextAnswer(const TDialogShown& shown);
    [[noreturn]] void Fail(const TDialogShown& shown, const QString& why) const;

    QStringList answers_;
    int next_ = 0;
};
