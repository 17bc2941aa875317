#include "udatetimelist.h"

#include "ucontrols.h"
#include "uhandler.h"

#include "Clock.h"
#include "Errors.h"
#include "uconfig.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QShowEvent>

#include <algorithm>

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

// Centred on the screen at every showing.
void TFDateTimeList::setVisible(bool visible)
{
    if (visible && !isVisible())
        CentreOnScreen(this);
    QDialog::setVisible(visible);
}

void TFDateTimeList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore of the minimised dialog is no request to show it: the list stays as edited.
    if (!event->spontaneous())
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

std::vector<std::string> TFDateTimeList::ListEntries() const
{
    std::vector<std::string> entries;
    for (int i = 0; i < LBList->count(); ++i)
        entries.push_back(BytesOfText(LBList->item(i)->text()));
    return entries;
}

void TFDateTimeList::InsertEntry(const std::string& text)
{
    const auto place = SortedPlace(ListEntries(), text);
    if (place)
        LBList->insertItem(static_cast<int>(*place), TextOfBytes(text));
}

int TFDateTimeList::ListEventPosition() const
{
    const int count = std::min(EventCount(), MaxEvents);
    for (int n = 1; n <= count; ++n)
        if (listEvent_ && setup_.EventTable[n].get() == listEvent_)
            return n;
    return 0;
}

void TFDateTimeList::FDateTimeListOnShow()
{
    const TSetupDateTime now = DaemonToSetup(Now());
    EdTime->setText(QString::fromStdString(SetupTimeText(now)));
    EdDate->setText(QString::fromStdString(SetupDateText(now)));
    LBList->clear();
    listEvent_ = nullptr;
    const int n = setup_.CurrentEvent;
    if (n >= 1 && n <= std::min(EventCount(), MaxEvents) && setup_.EventTable[n]) {
        listEvent_ = setup_.EventTable[n].get();
        for (const std::string& entry : listEvent_->EDateTimeList)
            InsertEntry(entry);
    }
}

void TFDateTimeList::BOkOnClick()
{
    const int n = ListEventPosition();
    if (n > 0)
        setup_.EventTable[n]->EDateTimeList = ListEntries();
    else
        dialogs_.ShowMessage(
            QString::fromStdString("no event to save to, current event no is " + std::to_string(setup_.CurrentEvent)));
    hide();
}

void TFDateTimeList::BCancelOnClick()
{
    hide();
}

namespace {

bool IsTime(const QString& text)
{
    try {
        SetupStrToTime(text.toStdString());
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

bool IsDate(const QString& text)
{
    try {
        SetupStrToDate(text.toStdString());
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace

// Leaving a field with a text that is not valid: the error box with an example, then the zero
// text put back and the focus returned to the field.
void TFDateTimeList::CheckField(QLineEdit* field, bool valid, const std::string& example, const std::string& zero)
{
    if (valid)
        return;
    dialogs_.ShowMessage(
        QString::fromStdString("'" + field->text().toStdString() + "' is not a valid time. Example: " + example));
    field->setText(QString::fromStdString(zero));
    field->setFocus(Qt::OtherFocusReason);
}

void TFDateTimeList::EdTimeOnExit()
{
    CheckField(EdTime, IsTime(EdTime->text()), SetupTimeText(DaemonToSetup(Now())), SetupTimeText(0));
}

void TFDateTimeList::EdDateOnExit()
{
    CheckField(EdDate, IsDate(EdDate->text()), SetupDateText(DaemonToSetup(Now())), SetupDateText(0));
}

void TFDateTimeList::BAddOnClick()
{
    if (EdTime->text().isEmpty()) {
        dialogs_.ShowMessage("no time specified!");
        return;
    }
    if (EdDate->text().isEmpty()) {
        dialogs_.ShowMessage("no date specified!");
        return;
    }
    TSetupDateTime moment = 0;
    try {
        moment = SetupStrToDate(EdDate->text().toStdString()) + SetupStrToTime(EdTime->text().toStdString());
    } catch (const EConvertError&) {
        dialogs_.ShowMessage("no valid datetime!");
        return;
    }
    InsertEntry(SetupDateTimeText(moment));
}

void TFDateTimeList::BDeleteOnClick()
{
    const QList<QListWidgetItem*> selected = LBList->selectedItems();
    if (!selected.isEmpty())
        delete selected.first();
}
