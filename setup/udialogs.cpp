#include "udialogs.h"

#include "Files.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QMessageBox::StandardButton ToStandard(TMsgButton button)
{
    switch (button) {
    case TMsgButton::Yes: return QMessageBox::Yes;
    case TMsgButton::No: return QMessageBox::No;
    case TMsgButton::Ok: return QMessageBox::Ok;
    case TMsgButton::Cancel: return QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(TMsgKind kind)
{
    switch (kind) {
    case TMsgKind::Information: return QMessageBox::Information;
    case TMsgKind::Warning: return QMessageBox::Warning;
    case TMsgKind::Error: return QMessageBox::Critical;
    case TMsgKind::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

bool Has(const TMsgButtons& buttons, TMsgButton button)
{
    for (TMsgButton b : buttons)
        if (b == button)
            return true;
    return false;
}

// The button that closing the box stands for.
TMsgButton CloseButton(const TMsgButtons& buttons)
{
    if (Has(buttons, TMsgButton::Cancel))
        return TMsgButton::Cancel;
    if (Has(buttons, TMsgButton::No))
        return TMsgButton::No;
    return buttons.empty() ? TMsgButton::Ok : buttons.front();
}

QString JoinButtons(const TMsgButtons& buttons)
{
    QStringList names;
    for (TMsgButton b : buttons)
        names << ButtonName(b);
    return names.join(',');
}

std::optional<QStringList> ReadAnswers(const QString& fileName)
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

// A text as a box shows it: the setup's line break, LF CR, is one line break on the screen (Qt
// would break the line at each of the two).
QString ShownText(const QString& text)
{
    QString shown = text;
    return shown.replace("\n\r", "\n");
}

} // namespace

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

std::unique_ptr<TDialogs> TDialogs::FromEnvironment()
{
    std::optional<QStringList> answers;
    if (const auto file = GetEnv("VKDSETUP_DIALOGS"))
        answers = ReadAnswers(QString::fromStdString(*file));
    const auto log = GetEnv("VKDSETUP_DIALOG_LOG");
    return std::make_unique<TDialogs>(std::move(answers), log ? QString::fromStdString(*log) : QString());
}

TDialogs::TDialogs(std::optional<QStringList> answers, QString logFile)
    : answers_(std::move(answers))
    , logFile_(std::move(logFile))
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

void TDialogs::Log(const QString& kind, const QString& caption, const QString& text, const QString& buttons,
    const QString& answer, bool beep, const QString& extra)
{
    if (logFile_.isEmpty())
        return;
    QFile file(logFile_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QStringList fields { kind, Escape(caption), Escape(text), buttons, Escape(answer), beep ? "beep" : "-" };
    if (!extra.isNull())
        fields << Escape(extra);
    file.write((fields.join('\t') + '\n').toUtf8());
}

void TDialogs::Fail(const QString& kind, const QString& caption, const QString& text, const QString& buttons, bool beep,
    const QString& extra, const QString& why)
{
    Log(kind, caption, text, buttons, why, beep, extra);
    ProcessExit(kDialogScriptExit);
}

QString TDialogs::NextAnswer(const QString& kind, const QString& caption, const QString& text, const QString& buttons,
    bool beep, const QString& extra)
{
    if (next_ >= answers_->size())
        Fail(kind, caption, text, buttons, beep, extra, "(no answer left)");
    return answers_->at(next_++);
}

TMsgButton TDialogs::RunMessageBox(TMsgKind kind, const QString& text, const TMsgButtons& buttons, QString& answer)
{
    QMessageBox box(ToIcon(kind), Caption(kind), ShownText(text), QMessageBox::NoButton, Owner());
    box.setTextFormat(Qt::PlainText);
    QMessageBox::StandardButtons standard;
    for (TMsgButton b : buttons)
        standard |= ToStandard(b);
    box.setStandardButtons(standard);
    box.setEscapeButton(ToStandard(CloseButton(buttons)));
    box.exec();
    QAbstractButton* const clicked = box.clickedButton();
    for (TMsgButton b : buttons) {
        if (clicked == box.button(ToStandard(b))) {
            answer = ButtonName(b);
            return b;
        }
    }
    answer = "Close";
    return CloseButton(buttons);
}

TMsgButton TDialogs::MessageBox(TMsgKind kind, const QString& text, const TMsgButtons& buttons)
{
    const bool beep = kind == TMsgKind::Error;
    if (beep)
        QApplication::beep();
    const QString names = JoinButtons(buttons);
    if (!answers_) {
        QString answer;
        const TMsgButton pressed = RunMessageBox(kind, text, buttons, answer);
        Log(KindName(kind), Caption(kind), text, names, answer, beep);
        return pressed;
    }
    const QString answer = NextAnswer(KindName(kind), Caption(kind), text, names, beep, {});
    TMsgButton pressed = CloseButton(buttons);
    bool fits = answer == "Close";
    for (TMsgButton b : buttons) {
        if (answer == ButtonName(b)) {
            pressed = b;
            fits = true;
        }
    }
    if (!fits)
        Fail(KindName(kind), Caption(kind), text, names, beep, {}, "(answer does not fit: " + answer + ")");
    Log(KindName(kind), Caption(kind), text, names, answer, beep);
    return pressed;
}

void TDialogs::ShowMessage(const QString& text)
{
    MessageBox(TMsgKind::Error, text, { TMsgButton::Ok });
}

bool TDialogs::InputQuery(const QString& caption, const QString& prompt, QString& text)
{
    const QString buttons = "Ok,Cancel";
    if (!answers_) {
        QInputDialog dialog(Owner());
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(ShownText(prompt));
        dialog.setTextValue(text);
        const QString initial = text;
        const bool ok = dialog.exec() == QDialog::Accepted;
        if (ok)
            text = dialog.textValue();
        Log("input", caption, prompt, buttons, ok ? "Ok:" + text : "Cancel", false, initial);
        return ok;
    }
    const QString answer = NextAnswer("input", caption, prompt, buttons, false, text);
    const QString initial = text;
    if (answer.startsWith("Ok:"))
        text = answer.mid(3);
    else if (answer == "Ok")
        ;
    else if (answer != "Cancel" && answer != "Close")
        Fail("input", caption, prompt, buttons, false, initial, "(answer does not fit: " + answer + ")");
    Log("input", caption, prompt, buttons, answer, false, initial);
    return answer.startsWith("Ok");
}

std::optional<QString> TDialogs::RunFileDialog(QFileDialog& dialog)
{
    const QString buttons = "Open,Cancel";
    const QStringList selected = dialog.selectedFiles();
    const QString start = selected.isEmpty() ? dialog.directory().absolutePath() : selected.front();
    const QString filter = dialog.nameFilters().join(";;");
    if (!answers_) {
        const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        const QString chosen = ok ? dialog.selectedFiles().front() : QString();
        Log("file", dialog.windowTitle(), start, buttons, ok ? "File:" + chosen : "Cancel", false, filter);
        if (!ok)
            return std::nullopt;
        return chosen;
    }
    const QString answer = NextAnswer("file", dialog.windowTitle(), start, buttons, false, filter);
    if (answer == "Cancel" || answer == "Close") {
        Log("file", dialog.windowTitle(), start, buttons, answer, false, filter);
        return std::nullopt;
    }
    if (!answer.startsWith("File:"))
        Fail("file", dialog.windowTitle(), start, buttons, false, filter, "(answer does not fit: " + answer + ")");
    const QString chosen = answer.mid(5);
    Log("file", dialog.windowTitle(), start, buttons, answer, false, filter);
    dialog.selectFile(chosen);
    return chosen;
}
