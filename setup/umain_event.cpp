// The event pages and their record of controls: the copies that show and store an event, and the defaults.
#include "uevent.h"
#include "umain.h"

#include <QSignalBlocker>

#include <array>
#include <utility>

TEventControls TFMain::ReadEventControls() const
{
    TEventControls c;
    c.EdEProgram = BytesOfText(EdEProgram->text());
    c.EdEParams = BytesOfText(EdEParams->text());
    c.RGEType = RGEType->ItemIndex();
    c.EdETime = BytesOfText(EdETime->text());
    c.EdEDate = BytesOfText(EdEDate->text());
    c.ChBERunDaily = ChBERunDaily->isChecked();
    c.ChBEMo = ChBEMo->isChecked();
    c.ChBETu = ChBETu->isChecked();
    c.ChBEWe = ChBEWe->isChecked();
    c.ChBETh = ChBETh->isChecked();
    c.ChBEFr = ChBEFr->isChecked();
    c.ChBESa = ChBESa->isChecked();
    c.ChBESu = ChBESu->isChecked();
    c.ChBESemPath = ChBESemPath->isChecked();
    c.EdESemPath = BytesOfText(EdESemPath->text());
    c.ChBEDelSemAfterStart = ChBEDelSemAfterStart->isChecked();
    c.ChBESemDelay = ChBESemDelay->isChecked();
    c.EdESemDelay = BytesOfText(EdESemDelay->text());
    c.ChBERunOnSemOnly = ChBERunOnSemOnly->isChecked();
    c.ChBERunMinimized = ChBERunMinimized->isChecked();
    c.ChBERunMonUltimo = ChBERunMonUltimo->isChecked();
    c.ChBERunAtStartup = ChBERunAtStartup->isChecked();
    c.ChBERunAtEnd = ChBERunAtEnd->isChecked();
    c.RGERunEveryX = RGERunEveryX->ItemIndex();
    c.EdXMinute = BytesOfText(EdXMinute->text());
    c.EdXHour = BytesOfText(EdXHour->text());
    c.EdXDay = BytesOfText(EdXDay->text());
    c.EdXMonth = BytesOfText(EdXMonth->text());
    c.ChBEDenySemPath = ChBEDenySemPath->isChecked();
    c.EdEDenySemPath = BytesOfText(EdEDenySemPath->text());
    c.ChBEDoNotRun = ChBEDoNotRun->isChecked();
    c.EdEDoNotRunFrom = BytesOfText(EdEDoNotRunFrom->text());
    c.EdEDoNotRunUntil = BytesOfText(EdEDoNotRunUntil->text());
    c.ChBEWriteLog = ChBEWriteLog->isChecked();
    c.ChBERelated = ChBERelated->isChecked();
    c.ChBEUnmissable = ChBEUnmissable->isChecked();
    return c;
}

void TFMain::WriteEventControls(const TEventControls& c)
{
    EdEProgram->setText(TextOfBytes(c.EdEProgram));
    EdEParams->setText(TextOfBytes(c.EdEParams));
    RGEType->SetItemIndex(c.RGEType);
    EdEDate->setText(TextOfBytes(c.EdEDate));
    EdETime->setText(TextOfBytes(c.EdETime));
    ChBERunMinimized->setChecked(c.ChBERunMinimized);
    ChBEMo->setChecked(c.ChBEMo);
    ChBETu->setChecked(c.ChBETu);
    ChBEWe->setChecked(c.ChBEWe);
    ChBETh->setChecked(c.ChBETh);
    ChBEFr->setChecked(c.ChBEFr);
    ChBESa->setChecked(c.ChBESa);
    ChBESu->setChecked(c.ChBESu);

    // The chosen interval's field is enabled; its change rule disables the others.
    const std::array<std::pair<QLineEdit*, const std::string*>, 4> intervals = { { { EdXMinute, &c.EdXMinute },
        { EdXHour, &c.EdXHour }, { EdXDay, &c.EdXDay }, { EdXMonth, &c.EdXMonth } } };
    for (int unit = 0; unit < 4; ++unit) {
        auto [field, text] = intervals[unit];
        if (unit + 1 == c.RGERunEveryX)
            field->setEnabled(true);
        PutIntervalText(field, TextOfBytes(*text));
    }
    RGERunEveryX->SetItemIndex(c.RGERunEveryX);

    // Each box's click rule follows its box, in this order: run daily enables the weekdays and
    // the date after run on semaphore only disabled them.
    ChBERunOnSemOnly->setChecked(c.ChBERunOnSemOnly);
    ChBERunOnSemOnlyOnClick();
    ChBERunDaily->setChecked(c.ChBERunDaily);
    ChBERunDailyOnClick();
    ChBERunMonUltimo->setChecked(c.ChBERunMonUltimo);
    ChBERunAtStartup->setChecked(c.ChBERunAtStartup);
    ChBERunAtEnd->setChecked(c.ChBERunAtEnd);

    EdEDoNotRunFrom->setText(TextOfBytes(c.EdEDoNotRunFrom));
    EdEDoNotRunUntil->setText(TextOfBytes(c.EdEDoNotRunUntil));
    ChBEDoNotRun->setChecked(c.ChBEDoNotRun);
    ChBEDoNotRunOnClick();

    ChBEWriteLog->setChecked(c.ChBEWriteLog);
    ChBEUnmissable->setChecked(c.ChBEUnmissable);

    ChBESemPath->setChecked(c.ChBESemPath);
    ChBESemPathOnClick();
    EdESemPath->setText(TextOfBytes(c.EdESemPath));
    ChBEDelSemAfterStart->setChecked(c.ChBEDelSemAfterStart);

    ChBEDenySemPath->setChecked(c.ChBEDenySemPath);
    EdEDenySemPath->setText(TextOfBytes(c.EdEDenySemPath));
    ChBEDenySemPathOnClick();

    ChBESemDelay->setChecked(c.ChBESemDelay);
    EdESemDelay->setText(TextOfBytes(c.EdESemDelay));
    ChBESemDelayOnClick();

    ChBERelated->setChecked(c.ChBERelated);
}

void TFMain::ShowEvent(int n)
{
    if (n == 0) {
        ShowNoEvent();
        return;
    }
    if (n < 1 || n > MaxEvents || !setup_.EventTable[n])
        return;
    TEventControls c = ReadEventControls();
    EventIntoControls(*setup_.EventTable[n], c);
    WriteEventControls(c);
}

void TFMain::StoreEvent(int n)
{
    const int count = CBEName->count();
    const int selected = CBEName->currentIndex();
    if (selected < 0 || n < 1 || n > count || n > MaxEvents || !setup_.EventTable[n])
        return;
    {
        // Rewriting the selected entry puts its text into the field again: keep the typing place.
        QLineEdit* const edit = CBEName->lineEdit();
        const QString text = CBEName->currentText();
        const int cursor = edit ? edit->cursorPosition() : 0;
        const QSignalBlocker blocker(CBEName);
        CBEName->setItemText(selected, text);
        if (edit)
            edit->setCursorPosition(cursor);
    }
    ControlsIntoEvent(ReadEventControls(), *setup_.EventTable[n]);
}

void TFMain::SetEventDefaults()
{
    EdEProgram->setText("<default>");
    EdEParams->setText("<default>");
    EdETime->setText(TextOfBytes(EventTimeText(0.0L)));
    EdEDate->setText(TextOfBytes(EventDateText(0.0L)));
    for (QCheckBox* day : { ChBEMo, ChBETu, ChBEWe, ChBETh, ChBEFr, ChBESa, ChBESu })
        day->setChecked(true);
    ChBERunDaily->setChecked(true);
    ChBERunDailyOnClick();
    ChBEUnmissable->setChecked(false);
    RGEType->SetItemIndex(0);
    ChBESemPath->setChecked(false);
    ChBESemPathOnClick();
    ChBESemDelay->setChecked(false);
    ChBESemDelayOnClick();
    ChBERunOnSemOnly->setChecked(false);
    ChBERunOnSemOnlyOnClick();
    for (QCheckBox* box : { ChBERunMinimized, ChBERunMonUltimo, ChBERunAtStartup, ChBERunAtEnd })
        box->setChecked(false);
    RGERunEveryX->SetItemIndex(0);
    for (QLineEdit* field : { EdXMinute, EdXHour, EdXDay, EdXMonth })
        field->setText("0");
    ChBEDenySemPath->setChecked(false);
    ChBEDenySemPathOnClick();
    EdEDenySemPath->clear();
    ChBEDoNotRun->setChecked(false);
    ChBEDoNotRunOnClick();
    EdEDoNotRunFrom->clear();
    EdEDoNotRunUntil->clear();
    ChBEWriteLog->setChecked(true);
    ChBERelated->setChecked(true);
}

void TFMain::ShowNoEvent()
{
    {
        // Clearing the name raises no signal of CBEName; the blocker ends with the block, before
        // the other widgets are reset.
        const QSignalBlocker blocker(CBEName);
        CBEName->clearEditText();
    }
    EdEProgram->clear();
    EdEParams->clear();
    SetEventDefaults();
}

void TFMain::PutIntervalText(QLineEdit* field, const QString& text)
{
    // A text equal to the field's raises no change signal; its rule runs all the same.
    if (field->text() == text)
        IntervalRule(field, field == EdXMinute ? 1 : field == EdXHour ? 2 : field == EdXDay ? 3 : 4);
    else
        field->setText(text);
}
