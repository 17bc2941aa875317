// Page "Events advanced": semaphores, repeat interval, do-not-run window and misc flags.
#include "uconfig.h"
#include "uevent.h"
#include "ufieldlimit.h"
#include "uhandler.h"
#include "umain.h"

QWidget* TFMain::BuildEventsAdvancedPage()
{
    auto* page = new QWidget;
    GroupBox9 = MakeGroupBox(page, "GroupBox9", "Starting options", { 5, 4, 505, 192 });
    ChBESemPath = MakeCheckBox(GroupBox9, "ChBESemPath", "Start semaphore", { 6, 20, 126, 20 });
    EdESemPath = MakeEdit(GroupBox9, "EdESemPath", { 132, 19, 173, 22 });
    EdESemPath->setEnabled(false);
    BESemPath = MakeBitButton(GroupBox9, "BESemPath", "&Find...", { 307, 18, 57, 25 });
    BESemPath->setEnabled(false);
    ChBEDelSemAfterStart = MakeCheckBox(GroupBox9, "ChBEDelSemAfterStart", "delete after start", { 368, 20, 134, 20 });
    ChBESemDelay = MakeCheckBox(GroupBox9, "ChBESemDelay", "Sem delay", { 8, 46, 110, 20 });
    EdESemDelay = MakeEdit(GroupBox9, "EdESemDelay", { 128, 45, 37, 22 }, "0");
    EdESemDelay->setEnabled(false);
    LESemDelay = MakeLabel(GroupBox9, "LESemDelay", "minutes", { 170, 48, 60, 17 });
    LESemDelay->setEnabled(false);
    ChBERunOnSemOnly = MakeCheckBox(
        GroupBox9, "ChBERunOnSemOnly", "run on semaphore only (disables all dates/times)", { 8, 70, 334, 20 });
    ChBERunMinimized = MakeCheckBox(GroupBox9, "ChBERunMinimized", "run minimized", { 8, 94, 300, 20 });
    ChBERunMonUltimo = MakeCheckBox(GroupBox9, "ChBERunMonUltimo", "run at month's ultimo", { 8, 118, 300, 20 });
    ChBERunAtStartup = MakeCheckBox(GroupBox9, "ChBERunAtStartup", "run at startup", { 8, 142, 300, 20 });
    ChBERunAtEnd = MakeCheckBox(GroupBox9, "ChBERunAtEnd", "run at end", { 8, 166, 300, 20 });

    RGERunEveryX = new TRadioGroup(GroupBox9, "RGERunEveryX", "Run every X", { 344, 38, 153, 149 },
        { "disabled", "Minute", "Hour", "Day", "Month" }, 26);
    RGERunEveryX->SetItemIndex(0);
    for (int i = 0; i < RGERunEveryX->Count(); ++i)
        RGERunEveryX->Item(i)->resize(80, 20);
    // Each field stands beside its item.
    const auto field = [this](const QString& name, int item) {
        return MakeEdit(RGERunEveryX, name, { 90, 19 + item * 26, 53, 22 }, "0");
    };
    EdXMinute = field("EdXMinute", 1);
    EdXHour = field("EdXHour", 2);
    EdXDay = field("EdXDay", 3);
    EdXMonth = field("EdXMonth", 4);

    GroupBox8 = MakeGroupBox(page, "GroupBox8", "Do not run on", { 5, 200, 289, 108 });
    ChBEDenySemPath = MakeCheckBox(GroupBox8, "ChBEDenySemPath", "this file", { 6, 20, 74, 20 });
    EdEDenySemPath = MakeEdit(GroupBox8, "EdEDenySemPath", { 80, 19, 145, 23 });
    EdEDenySemPath->setEnabled(false);
    BEDenySemPath = MakeBitButton(GroupBox8, "BEDenySemPath", "&Find...", { 228, 18, 57, 25 });
    BEDenySemPath->setEnabled(false);
    ChBEDoNotRun = MakeCheckBox(GroupBox8, "ChBEDoNotRun", "time", { 6, 48, 74, 20 });
    EdEDoNotRunFrom = MakeEdit(GroupBox8, "EdEDoNotRunFrom", { 80, 47, 97, 23 });
    EdEDoNotRunFrom->setEnabled(false);
    LEDoNotRunUntil = MakeLabel(GroupBox8, "LEDoNotRunUntil", "until", { 40, 79, 38, 17 });
    LEDoNotRunUntil->setEnabled(false);
    EdEDoNotRunUntil = MakeEdit(GroupBox8, "EdEDoNotRunUntil", { 80, 75, 97, 23 });
    EdEDoNotRunUntil->setEnabled(false);

    GroupBox12 = MakeGroupBox(page, "GroupBox12", "Misc", { 301, 200, 209, 108 });
    ChBEWriteLog = MakeCheckBox(GroupBox12, "ChBEWriteLog", "write to log", { 8, 22, 190, 20 }, true);
    ChBERelated = MakeCheckBox(GroupBox12, "ChBERelated", "start related", { 8, 48, 190, 20 }, true);
    ChBEUnmissable = MakeCheckBox(GroupBox12, "ChBEUnmissable", "Unmissable", { 8, 74, 190, 20 });

    LimitField(EdESemPath, "SemPath");
    LimitField(EdEDenySemPath, "DenyPath");

    Bind(ChBESemPath, &QCheckBox::clicked, this, &TFMain::ChBESemPathOnClick);
    BindExit(EdESemPath, dialogs_, [this] { EdESemPathOnExit(); });
    Bind(BESemPath, &QPushButton::clicked, this, &TFMain::BESemPathOnClick);
    Bind(ChBESemDelay, &QCheckBox::clicked, this, &TFMain::ChBESemDelayOnClick);
    Bind(ChBERunOnSemOnly, &QCheckBox::clicked, this, &TFMain::ChBERunOnSemOnlyOnClick);
    Bind(RGERunEveryX->Group, &QButtonGroup::idClicked, this, &TFMain::RGERunEveryXOnClick);
    Bind(EdXMinute, &QLineEdit::textChanged, this, &TFMain::EdXMinuteOnChange);
    Bind(EdXHour, &QLineEdit::textChanged, this, &TFMain::EdXHourOnChange);
    Bind(EdXDay, &QLineEdit::textChanged, this, &TFMain::EdXDayOnChange);
    Bind(EdXMonth, &QLineEdit::textChanged, this, &TFMain::EdXMonthOnChange);
    Bind(ChBEDenySemPath, &QCheckBox::clicked, this, &TFMain::ChBEDenySemPathOnClick);
    Bind(BEDenySemPath, &QPushButton::clicked, this, &TFMain::BEDenySemPathOnClick);
    Bind(ChBEDoNotRun, &QCheckBox::clicked, this, &TFMain::ChBEDoNotRunOnClick);
    BindExit(EdEDoNotRunFrom, dialogs_, [this] { EdEDoNotRunFromOnExit(); });
    BindExit(EdEDoNotRunUntil, dialogs_, [this] { EdEDoNotRunUntilOnExit(); });
    return page;
}

void TFMain::ChBESemPathOnClick()
{
    const bool ticked = ChBESemPath->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*> { EdESemPath, BESemPath, ChBEDelSemAfterStart })
        w->setEnabled(ticked);
}

void TFMain::EdESemPathOnExit()
{
    // A wildcard names no one file that could be deleted after the start.
    if (EdESemPath->text().contains('*') || EdESemPath->text().contains('?'))
        ChBEDelSemAfterStart->setChecked(false);
}

void TFMain::BESemPathOnClick()
{
    FindFile(EdESemPath, false);
}

void TFMain::ChBESemDelayOnClick()
{
    const bool ticked = ChBESemDelay->isChecked();
    EdESemDelay->setEnabled(ticked);
    LESemDelay->setEnabled(ticked);
}

void TFMain::ChBERunOnSemOnlyOnClick()
{
    const bool semOnly = ChBERunOnSemOnly->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*> { EdETime, LETime, ChBEUnmissable, ChBERunDaily, ChBEMo, ChBETu,
             ChBEWe, ChBETh, ChBEFr, ChBESa, ChBESu, BEDateTimeList, EdEDate, LEDate })
        w->setEnabled(!semOnly);
    GroupBox10->setTitle(semOnly ? "Event starts on semaphore only" : "Event start");
}

void TFMain::RGERunEveryXOnClick()
{
    QLineEdit* const fields[] = { EdXMinute, EdXHour, EdXDay, EdXMonth };
    for (QLineEdit* field : fields)
        field->setEnabled(false);
    const int item = RGERunEveryX->ItemIndex();
    if (item >= 1 && item <= 4) {
        fields[item - 1]->setEnabled(true);
        fields[item - 1]->setFocus();
    }
}

void TFMain::IntervalRule(QLineEdit* field, int item)
{
    if (field->text() == "0")
        return;
    RGERunEveryX->SetItemIndex(item);
    for (QLineEdit* other : { EdXMinute, EdXHour, EdXDay, EdXMonth }) {
        if (other == field)
            continue;
        other->setEnabled(false);
        other->setText("0");
    }
}

void TFMain::EdXMinuteOnChange()
{
    IntervalRule(EdXMinute, 1);
}

void TFMain::EdXHourOnChange()
{
    IntervalRule(EdXHour, 2);
}

void TFMain::EdXDayOnChange()
{
    IntervalRule(EdXDay, 3);
}

void TFMain::EdXMonthOnChange()
{
    IntervalRule(EdXMonth, 4);
}

void TFMain::ChBEDenySemPathOnClick()
{
    const bool ticked = ChBEDenySemPath->isChecked();
    EdEDenySemPath->setEnabled(ticked);
    BEDenySemPath->setEnabled(ticked);
}

void TFMain::BEDenySemPathOnClick()
{
    FindFile(EdEDenySemPath, false);
}

void TFMain::ChBEDoNotRunOnClick()
{
    const bool ticked = ChBEDoNotRun->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*> { EdEDoNotRunFrom, EdEDoNotRunUntil, LEDoNotRunUntil })
        w->setEnabled(ticked);
}

void TFMain::EdEDoNotRunFromOnExit()
{
    if (!ReadEventTime(BytesOfText(EdEDoNotRunFrom->text())))
        InvalidTimeExit(EdEDoNotRunFrom, CurrentTimeText(), EventTimeText(0.0L));
}

void TFMain::EdEDoNotRunUntilOnExit()
{
    if (!ReadEventTime(BytesOfText(EdEDoNotRunUntil->text())))
        InvalidTimeExit(EdEDoNotRunUntil, CurrentTimeText(), EventTimeText(0.0L));
}
