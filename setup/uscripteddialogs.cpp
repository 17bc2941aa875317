#include "uscripteddialogs.h"

#include "Files.h"

#include <QFile>
#include <QFileDialog>

TScriptedDialogs::TScriptedDialogs(QStringList answers, QString logFile)
    : TDialogs(std::move(logFile))
    , answers_(std::move(answers))
{
}

QStringList TScriptedDialogs::ReadAnswers(const QString& fileName)
{
    QFile file(fileName);
    QStringList lines;
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll());
        lines = text.split('\n');
        for (QString& line : lines)
            if (line.endsWith('\r'))
                line.chop(1);
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
    }
    return lines;
}

void TScriptedDialogs::Fail(const TDialogShown& shown, const QString& why) const
{
    Log(shown, why);
    ProcessExit(kDialogScriptExit);
}

QString TScriptedDialogs::NextAnswer(const TDialogShown& shown)
{
    if (next_ >= answers_.size())
        Fail(shown, "(no answer left)");
    return answers_.at(next_++);
}

TMsgButton TScriptedDialogs::AnswerBox(TMsgKind, const TMsgButtons& buttons, const TDialogShown& shown, QString& logged)
{
    logged = NextAnswer(shown);
    TMsgButton pressed = CloseButton(buttons);
    bool fits = logged == "Close";
    for (TMsgButton b : buttons) {
        if (logged == ButtonName(b)) {
            pressed = b;
            fits = true;
        }
    }
    if (!fits)
        Fail(shown, "(answer does not fit: " + logged + ")");
    return pressed;
}

bool TScriptedDialogs::AnswerInput(const TDialogShown& shown, QString& text, QString& logged)
{
    logged = NextAnswer(shown);
    if (logged.startsWith("Ok:"))
        text = logged.mid(3);
    else if (logged != "Ok" && logged != "Cancel" && logged != "Close")
        Fail(shown, "(answer does not fit: " + logged + ")");
    return logged.startsWith("Ok");
}

std::optional<QString> TScriptedDialogs::AnswerFile(QFileDialog& dialog, const TDialogShown& shown, QString& logged)
{
    logged = NextAnswer(shown);
    if (logged == "Cancel" || logged == "Close")
        return std::nullopt;
    if (!logged.startsWith("File:"))
        Fail(shown, "(answer does not fit: " + logged + ")");
    const QString chosen = logged.mid(5);
    dialog.selectFile(chosen);
    return chosen;
}
