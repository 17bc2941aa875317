/*
 * Puts the questions of TDialogs on the screen with Qt's modal dialogs. Each Answer method waits
 * in exec(), returns the user's answer and also puts it in logged as a short text. Cancelling is
 * an ordinary result: the input text stays unchanged, and the file choice comes back empty.
 */
#include "uscreendialogs.h"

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

// A text as a box shows it: the setup's line break, LF CR, is one line break on the screen (Qt
// would break the line at each of the two).
QString ShownText(const QString& text)
{
    QString shown = text;
    return shown.replace("\n\r", "\n");
}

} // namespace

TScreenDialogs::TScreenDialogs(QString logFile)
    : TDialogs(std::move(logFile))
{
}

TMsgButton TScreenDialogs::AnswerBox(
    TMsgKind kind, const TMsgButtons& buttons, const TDialogShown& shown, QString& logged)
{
    QMessageBox box(ToIcon(kind), shown.Caption, ShownText(shown.Text), QMessageBox::NoButton, Owner());
    // Without this Qt may take the text for markup, and a part such as <xyz> in the message of
    // Button1OnClick could vanish.
    box.setTextFormat(Qt::PlainText);
    QMessageBox::StandardButtons standard;
    for (TMsgButton b : buttons)
        standard |= ToStandard(b);
    box.setStandardButtons(standard);
    // Escape and the window's close button then count as the button that CloseButton picks from
    // buttons.
    box.setEscapeButton(ToStandard(CloseButton(buttons)));
    box.exec();
    QAbstractButton* const clicked = box.clickedButton();
    for (TMsgButton b : buttons) {
        if (clicked == box.button(ToStandard(b))) {
            logged = ButtonName(b);
            return b;
        }
    }
    // Reached when the box ended without a click on one of its buttons; the answer is the same as
    // for Escape.
    logged = "Close";
    return CloseButton(buttons);
}

bool TScreenDialogs::AnswerInput(const TDialogShown& shown, QString& text, QString& logged)
{
    QInputDialog dialog(Owner());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(shown.Caption);
    dialog.setLabelText(ShownText(shown.Text));
    dialog.setTextValue(text);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok)
        text = dialog.textValue();
    // text already holds the new input here: a typed a.exe is logged as "Ok:a.exe".
    logged = ok ? "Ok:" + text : "Cancel";
    return ok;
}

std::optional<QString> TScreenDialogs::AnswerFile(QFileDialog& dialog, const TDialogShown&, QString& logged)
{
    // Accepting with no file selected counts as a cancel, which also makes front() below valid.
    const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (!ok) {
        logged = "Cancel";
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().front();
    logged = "File:" + chosen;
    return chosen;
}
