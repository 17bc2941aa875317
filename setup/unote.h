// The note dialog: the text, kind and beep level of a note event.
#pragma once

#include "udef.h"
#include "udialogs.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TRadioGroup;

// Keeps references to the setup and dialogs objects it is given, so both must outlive the dialog;
// main() creates them first for that reason.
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

    TRadioGroup* RGEType;
    QGroupBox *GroupBox3, *GroupBox1;
    QRadioButton *RBBeep0, *RBBeep1, *RBBeep2, *RBBeep3, *RBBeep4;
    // EdNote and MeNote occupy the same spot in GroupBox1, so a change of visibility has to treat
    // them as a pair.
    QLineEdit* EdNote;
    QPlainTextEdit* MeNote;
    QPushButton *BOK, *BCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TSetup& setup_;
    TDialogs& dialogs_;
};
