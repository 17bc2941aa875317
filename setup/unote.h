// The note dialog: the text, kind and beep level of a note event.
#pragma once

#include "udef.h"
#include "udialogs.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TRadioGroup;

class TFNote : public QDialog {
public:
    TFNote(TSetup& setup, TDialogs& dialogs);
    TDialogs& Dialogs() { return dialogs_; }
    TSetup& Setup() { return setup_; }

    void FNoteOnShow();
    void RGETypeOnClick();
    void RGETypeOnCommand();
    void BOKOnClick();
    void BCancelOnClick();

    // The result of the last closing, for the main window.
    bool NoteAccepted = false;
    std::string NoteText; // at most 255 bytes
    std::int16_t NoteKind = 0; // RGEType's item at Ok (0 short, 1 long); -1 when cancelled
    std::int16_t NoteBeep = 0; // 0 to 4
    // The note file that the dialog shows and a long note's Ok writes; set before each showing.
    std::string NoteFile;

    TRadioGroup* RGEType;
    QGroupBox *GroupBox3, *GroupBox1;
    QRadioButton *RBBeep0, *RBBeep1, *RBBeep2, *RBBeep3, *RBBeep4;
    // EdNote and MeNote occupy the same spot in GroupBox1, so a change of visibility has to treat
    // them as a pair.
    QLineEdit* EdNote;
    QPlainTextEdit* MeNote;
    QPushButton *BOK, *BCancel;

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TSetup& setup_;
    TDialogs& dialogs_;
};
