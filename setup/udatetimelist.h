// The date/time list dialog: the extra start moments of the shown event.
#pragma once

#include "udef.h"
#include "udialogs.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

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

    // The number of events in use (the main window's name combo); set by the main window.
    std::function<int()> EventCount = [] { return 0; };
    // The entries of LBList, in list order.
    std::vector<std::string> ListEntries() const;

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
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Position of the record the dialog was filled for, 0 when it is gone.
    int ListEventPosition() const;
    void InsertEntry(const std::string& text);
    void CheckField(QLineEdit* field, bool valid, const std::string& example, const std::string& zero);

    TSetup& setup_;
    TDialogs& dialogs_;
    // The record the list was filled from: Ok stores into it, also after the main window has
    // switched to another event or renumbered the events.
    const TEvent* listEvent_ = nullptr;
};
