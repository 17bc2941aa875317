/*
 * Reads the command line into a note, fetches the note's text and shows it in a read-only dialog.
 * ParsePopupArgs only records a file's name; the file is read later by NoteTextOf, so a bad file
 * is an exception there and not a usage error.
 */
#include "upopup.h"

#include "Files.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>
#include <vector>

const char* const PopupUsage = "usage: popup.exe [-bN] TEXT...\n       popup.exe [-bN] -fFILE\n";

std::optional<TPopupNote> ParsePopupArgs(const QStringList& args)
{
    static const QRegularExpression beep("^-b([0-9])$");
    TPopupNote note;
    QStringList words = args;
    // Only looked for when more words follow: a lone "-b3" is itself the note's text.
    if (words.size() > 1) {
        const QRegularExpressionMatch m = beep.match(words.first());
        if (m.hasMatch()) {
            note.Beeps = m.captured(1).toInt();
            words.removeFirst();
        }
    }
    if (words.isEmpty())
        return std::nullopt;
    // Needs exactly two words; "-f a b" falls through to the last branch and is shown as text.
    if (words.first() == "-f" && words.size() == 2) {
        note.FromFile = true;
        note.Text = words[1];
    } else if (words.size() == 1 && words.first().startsWith("-f") && words.first().size() > 2) {
        // "-fnote.txt" names the file note.txt; a lone "-f" is too short and counts as text.
        note.FromFile = true;
        note.Text = words.first().mid(2);
    } else {
        note.Text = words.join(' ');
    }
    return note;
}

QString NoteTextOf(const TPopupNote& note)
{
    if (!note.FromFile)
        return note.Text;
    std::vector<std::string> lines;
    if (!ReadTextLines(note.Text.toStdString(), lines))
        throw std::runtime_error("cannot read the note file " + note.Text.toStdString());
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    return text.join('\n');
}

TPopupWindow::TPopupWindow(const QString& text)
{
    setObjectName("FPopup");
    setWindowTitle("Note");
    resize(420, 240);
    auto* layout = new QVBoxLayout(this);
    Text = new QPlainTextEdit(this);
    Text->setObjectName("MeNote");
    Text->setPlainText(text);
    Text->setReadOnly(true);
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(Text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    // The Close button has the reject role, so clicking it raises rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Text->setFocus();
}
