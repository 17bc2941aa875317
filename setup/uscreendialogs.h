// The dialogs a person answers: real Qt boxes and dialogs, shown modally over the active window.
#pragma once

#include "udialogs.h"

class TScreenDialogs : public TDialogs {
public:
    // logFile: the log of every box shown; none when empty.
    explicit TScreenDialogs(QString logFile = {});

private:
    TMsgButton AnswerBox(
        TMsgKind kind, const TMsgButtons& buttons, const TDialogShown& shown, QString& logged) override;
    bool AnswerInput(const TDialogShown& shown, QString& text, QString& logged) override;
    std::optional<QString> AnswerFile(QFileDialog& dialog, const TDialogShown& shown, QString& logged) override;
};
