/*
 * Lets the user write a short note in one line or a long note in a memo, and leaves the result in
 * public fields for the caller to read after exec(). NoteFile has to be set before showing, since
 * the show event reads it into the memo and Ok writes a long note to it. Ok and Cancel both fill
 * in the result before they close the dialog, and Escape goes through the Cancel button so that it
 * does the same.
 */
#include "unote.h"

#include "ucontrols.h"
#include "uhandler.h"

#include "Errors.h"
#include "Files.h"
#include "unotefile.h"

#include <QKeyEvent>

#include <vector>

TFNote::TFNote(TSetup& setup, TDialogs& dialogs)
    : setup_(setup)
    , dialogs_(dialogs)
{
    setObjectName("FNote");
    setWindowTitle("make a note!");
    setFixedSize(392, 270);
    QFont font = this->font();
    font.setPointSize(8);
    setFont(font);

    RGEType = new TRadioGroup(this, "RGEType", "type of note", { 4, 2, 105, 80 }, { "&short note", "&long note" }, 26);
    RGEType->SetItemIndex(0);
    GroupBox3 = MakeGroupBox(this, "GroupBox3", "Beep", { 116, 2, 265, 80 });
    RBBeep0 = MakeRadioButton(GroupBox3, "RBBeep0", "&0 none", { 8, 22, 80, 20 });
    RBBeep1 = MakeRadioButton(GroupBox3, "RBBeep1", "&1 normal", { 90, 22, 84, 20 });
    RBBeep2 = MakeRadioButton(GroupBox3, "RBBeep2", "&2 harder", { 90, 50, 84, 20 });
    RBBeep3 = MakeRadioButton(GroupBox3, "RBBeep3", "&3 very hard", { 176, 22, 86, 20 });
    RBBeep4 = MakeRadioButton(GroupBox3, "RBBeep4", "&4 extrem", { 176, 50, 86, 20 });
    GroupBox1 = MakeGroupBox(this, "GroupBox1", "Note", { 4, 90, 377, 136 });
    EdNote = MakeEdit(GroupBox1, "EdNote", { 12, 20, 353, 23 });
    MeNote = MakeMemo(GroupBox1, "MeNote", { 12, 20, 353, 108 });
    // The memo takes the same place as EdNote, so one of the two has to be hidden; this matches
    // the short note chosen above.
    MeNote->hide();
    BOK = MakeButton(this, "BOK", "&OK", { 4, 234, 85, 28 });
    BCancel = MakeButton(this, "BCancel", "&Cancel", { 96, 234, 85, 28 });

    // A click on the other item runs RGETypeOnClick twice, here and through idToggled below; the
    // second run sets the same state again.
    Bind(RGEType->Group, &QButtonGroup::idClicked, this, &TFNote::RGETypeOnClick);
    // The command of a radio group: an item became the chosen one.
    connect(RGEType->Group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // idToggled also reports the item that lost its mark; without the test the handler would
        // run for that one too.
        if (checked)
            RunHandler(dialogs_, [this] { RGETypeOnCommand(); });
    });
    Bind(BOK, &QPushButton::clicked, this, &TFNote::BOKOnClick);
    Bind(BCancel, &QPushButton::clicked, this, &TFNote::BCancelOnClick);
    ApplyCreationTabOrder(this);
}

// Centred on the screen at every showing.
void TFNote::setVisible(bool visible)
{
    // A hidden dialog is centred before it appears; a repeated call doesn't move one that is
    // already on the screen.
    if (visible && !isVisible())
        CentreOnScreen(this);
    QDialog::setVisible(visible);
}

void TFNote::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RunHandler(dialogs_, [this] { FNoteOnShow(); });
}

// Escape presses the cancel button.
void TFNote::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFNote::FNoteOnShow()
{
    EdNote->clear();
    MeNote->clear();
    std::vector<std::string> lines;
    // A file that is missing or cannot be read leaves the memo as far as it was read.
    if (FileExists(NoteFile))
        ReadNoteFile(NoteFile, lines);
    QStringList text;
    for (const std::string& line : lines)
        text << TextOfBytes(line);
    if (!lines.empty())
        MeNote->setPlainText(text.join('\n'));
}

void TFNote::RGETypeOnClick()
{
    const bool longNote = RGEType->ItemIndex() == 1;
    EdNote->setVisible(!longNote);
    MeNote->setVisible(longNote);
    NoteKind = longNote ? 1 : 0;
}

void TFNote::RGETypeOnCommand()
{
    RGETypeOnClick();
}

void TFNote::BOKOnClick()
{
    NoteAccepted = true;
    NoteText = CutText(BytesOfText(EdNote->text()), MaxTextLength);
    NoteKind = RGEType->ItemIndex() == 1 ? 1 : 0;
    // Level 0 needs no test: it is what remains when none of the buttons 1 to 4 is chosen. With
    // RBBeep2 chosen, levels[1] matches and NoteBeep is 2.
    NoteBeep = 0;
    const QRadioButton* levels[] = { RBBeep1, RBBeep2, RBBeep3, RBBeep4 };
    for (int level = 1; level <= 4; ++level)
        if (levels[level - 1]->isChecked())
            NoteBeep = static_cast<std::int16_t>(level);
    if (NoteKind == 1) {
        std::vector<std::string> lines;
        const QString text = MeNote->toPlainText();
        // Splitting an empty text would give one empty line, so an empty memo is kept at no lines.
        if (!text.isEmpty())
            for (const QString& line : text.split('\n'))
                lines.push_back(BytesOfText(line));
        try {
            WriteNoteFile(NoteFile, lines);
        } catch (const EInOutError&) {
            dialogs_.ShowMessage(QString::fromStdString("cannot save note to file " + NoteFile));
        }
    }
    accept();
}

void TFNote::BCancelOnClick()
{
    NoteAccepted = false;
    NoteText.clear();
    NoteKind = -1;
    reject();
}
