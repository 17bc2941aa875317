/*
 * Lays out a fixed-size dialog with time and date fields, a list and its buttons, and connects
 * them to the handler methods. The constructor creates the controls first, then binds clicks and
 * focus exits, and sets the tab order last. Showing the dialog and leaving a field reach their
 * handlers through a callable passed along with dialogs_.
 */
#include "udatetimelist.h"

#include "ucontrols.h"
#include "uhandler.h"

#include <QKeyEvent>

TFDateTimeList::TFDateTimeList(TSetup& setup, TDialogs& dialogs)
    : setup_(setup)
    , dialogs_(dialogs)
{
    setObjectName("FDateTimeList");
    setWindowTitle("DateTime list");
    setFixedSize(392, 270);
    QFont font = this->font();
    font.setPointSize(8);
    setFont(font);

    BOk = MakeBitButton(this, "BOk", "&Ok", { 4, 232, 85, 30 }, "dialog-ok", QStyle::SP_DialogOkButton);
    // MakeBitButton turns auto-default off, so the default has to be set here for Enter to press
    // this button.
    BOk->setDefault(true);
    BCancel =
        MakeBitButton(this, "BCancel", "&Cancel", { 96, 232, 85, 30 }, "dialog-cancel", QStyle::SP_DialogCancelButton);
    GroupBox1 = MakeGroupBox(this, "GroupBox1", "New entry", { 4, 2, 381, 80 });
    Label3 = MakeLabel(GroupBox1, "Label3", "add a new time and date (not one alone) to the list", { 8, 20, 365, 16 });
    Label1 = MakeLabel(GroupBox1, "Label1", "Time", { 8, 48, 34, 16 });
    EdTime = MakeEdit(GroupBox1, "EdTime", { 42, 44, 97, 23 });
    Label2 = MakeLabel(GroupBox1, "Label2", "Date", { 146, 48, 34, 16 });
    EdDate = MakeEdit(GroupBox1, "EdDate", { 180, 44, 97, 23 });
    // With no icon name and no fallback given, MakeBitButton sets no icon.
    BAdd = MakeBitButton(GroupBox1, "BAdd", "&Add", { 288, 42, 85, 27 });
    GroupBox2 = MakeGroupBox(this, "GroupBox2", "Current list", { 4, 85, 381, 137 });
    LBList = MakeListBox(GroupBox2, "LBList", { 8, 20, 273, 108 });
    BDelete = MakeBitButton(GroupBox2, "BDelete", "&Delete", { 288, 20, 85, 29 });

    Bind(BOk, &QPushButton::clicked, this, &TFDateTimeList::BOkOnClick);
    Bind(BCancel, &QPushButton::clicked, this, &TFDateTimeList::BCancelOnClick);
    BindExit(EdTime, dialogs_, [this] { EdTimeOnExit(); });
    BindExit(EdDate, dialogs_, [this] { EdDateOnExit(); });
    Bind(BAdd, &QPushButton::clicked, this, &TFDateTimeList::BAddOnClick);
    Bind(BDelete, &QPushButton::clicked, this, &TFDateTimeList::BDeleteOnClick);
    // Has to follow the creation of the last control, since it walks the finished tree. The
    // resulting order is BOk, BCancel, EdTime, EdDate, BAdd, LBList, BDelete; labels take no
    // focus.
    ApplyCreationTabOrder(this);
}

void TFDateTimeList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RunHandler(dialogs_, [this] { FDateTimeListOnShow(); });
}

// Escape presses the cancel button.
void TFDateTimeList::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject the dialog on Escape by itself; going through click() runs what is
    // bound to the button instead, and does nothing while the button is disabled.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFDateTimeList::FDateTimeListOnShow()
{
}

void TFDateTimeList::BOkOnClick()
{
}

void TFDateTimeList::BCancelOnClick()
{
}

void TFDateTimeList::EdTimeOnExit()
{
}

void TFDateTimeList::EdDateOnExit()
{
}

void TFDateTimeList::BAddOnClick()
{
}

void TFDateTimeList::BDeleteOnClick()
{
}
