// The date/time list dialog: the extra start moments of the shown event.
#pragma once

#include "udef.h"
#include "udialogs.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Works on a setup and a dialog service that it does not own; both are held by reference and must
// outlive the dialog.
class TFDateTimeList : public QDialog {
public:
    TFDateTimeList(TSetup& setup, TDialogs& dialogs);
    TDialogs& Dialogs() { return dialogs_; }
    TSetup& Setup() { return setup_; }

    void FDateTimeListOnShow();
    void BOkOnClick();
    void BCancelOnClick();
    void EdTimeOnExit();
    void EdDateOnExit();
    void BAddOnClick();
    void BDeleteOnClick();

    // The constructor gives these widgets the dialog or one of its group boxes as parent, so Qt
    // deletes them with the dialog.
    QPushButton *BOk, *BCancel;
    QGroupBox *GroupBox1, *GroupBox2;
    QLabel *Label3, *Label1, *Label2;
    QLineEdit *EdTime, *EdDate;
    QPushButton* BAdd;
    QListWidget* LBList;
    QPushButton* BDelete;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TSetup& setup_;
    TDialogs& dialogs_;
};
