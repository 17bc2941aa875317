#include "udialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include <algorithm>

namespace {

QString JoinButtons(const TMsgButtons& buttons)
{
    QStringList names;
    for (TMsgButton b : buttons)
        names << ButtonName(b);
    return names.join(',');
}

} // namespace

// Scripts must spell their answers exactly like these names, and the log shows them too, so a
// changed name breaks existing scripts.
QString ButtonName(TMsgButton button)
{
    switch (button) {
    case TMsgButton::Yes: return "Yes";
    case TMsgButton::No: return "No";
    case TMsgButton::Ok: return "Ok";
    case TMsgButton::Cancel: return "Cancel";
    }
    return {};
}

QString KindName(TMsgKind kind)
{
    switch (kind) {
    case TMsgKind::Information: return "information";
    case TMsgKind::Warning: return "warning";
    case TMsgKind::Error: return "error";
    case TMsgKind::Question: return "question";
    }
    return {};
}

TMsgButton CloseButton(const TMsgButtons& buttons)
{
    const auto has = [&](TMsgButton button) {
        return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
    };
    if (has(TMsgButton::Cancel))
        return TMsgButton::Cancel;
    if (has(TMsgButton::No))
        return TMsgButton::No;
    return buttons.empty() ? TMsgButton::Ok : buttons.front();
}

TDialogs::TDialogs(QString logFile)
    : logFile_(std::move(logFile))
{
}

QWidget* TDialogs::Owner() const
{
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : parent_;
}

QString TDialogs::Caption(TMsgKind kind)
{
    switch (kind) {
    case TMsgKind::Information: return "Information";
    case TMsgKind::Warning: return "Warning";
    case TMsgKind::Error: return "Error";
    case TMsgKind::Question: return "Question";
    }
    return {};
}

// Keeps a record on one line and its fields apart: a tab inside a text becomes a backslash and a
// "t". The backslash itself is doubled so that the two cases can be told apart.
QString TDialogs::Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

void TDialogs::Log(const TDialogShown& shown, const QString& answer) const
{
    if (logFile_.isEmpty())
        return;
    QFile file(logFile_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QStringList fields { shown.Kind, Escape(shown.Caption), Escape(shown.Text), shown.Buttons, Escape(answer),
        shown.Beep ? "beep" : "-" };
    if (!shown.Extra.isNull())
        fields << Escape(shown.Extra);
    file.write((fields.join('\t') + '\n').toUtf8());
}

TMsgButton TDialogs::MessageBox(TMsgKind kind, const QString& text, const TMsgButtons& buttons)
{
    const TDialogShown shown { KindName(kind), Caption(kind), text, JoinButtons(buttons), kind == TMsgKind::Error, {} };
    if (shown.Beep)
        QApplication::beep();
    QString logged;
    const TMsgButton pressed = AnswerBox(kind, buttons, shown, logged);
    Log(shown, logged);
    return pressed;
}

void TDialogs::ShowMessage(const QString& text)
{
    // Uses the Error kind, so the message beeps and carries the title "Error".
    MessageBox(TMsgKind::Error, text, { TMsgButton::Ok });
}

bool TDialogs::InputQuery(const QString& caption, const QString& prompt, QString& text)
{
    const TDialogShown shown { "input", caption, prompt, "Ok,Cancel", false, text };
    QString logged;
    const bool ok = AnswerInput(shown, text, logged);
    Log(shown, logged);
    return ok;
}

std::optional<QString> TDialogs::RunFileDialog(QFileDialog& dialog)
{
    const QStringList selected = dialog.selectedFiles();
    const QString start = selected.isEmpty() ? dialog.directory().absolutePath() : selected.front();
    const TDialogShown shown { "file", dialog.windowTitle(), start, "Open,Cancel", false,
        dialog.nameFilters().join(";;") };
    QString logged;
    const std::optional<QString> chosen = AnswerFile(dialog, shown, logged);
    Log(shown, logged);
    return chosen;
}
