// The event pages and one event record: show, store and defaults.
#include "uevent.h"
#include "umain.h"

#include <QSignalBlocker>

#include <array>

namespace {

// Whether the time or date field holds another text than the record's value shows; then the text
// the file held no longer counts.
bool MomentTyped(const QLineEdit* field, TSetupDateTime value, std::optional<std::string>& read, bool isDate)
{
    if (BytesOfText(field->text()) == EventMomentText(value, read, isDate))
        return false;
    read.reset();
    return true;
}

} // namespace

void TFMain::ShowEvent(int n)
{
    if (n == 0) {
        ShowNoEvent();
        return;
    }
    if (n < 1 || n > MaxEvents || !setup_.EventTable[n])
        return;
    const TEvent& e = *setup_.EventTable[n];
    EdEProgram->setText(TextOfBytes(e.Program));
    EdEParams->setText(TextOfBytes(e.Parameters));
    RGEType->SetItemIndex(TypeItemOfLetter(e.Type));
    EdEDate->setText(TextOfBytes(EventMomentText(e.EDate, e.EDateRead, true)));
    EdETime->setText(TextOfBytes(EventMomentText(e.ETime, e.ETimeRead, false)));
    ChBERunMinimized->setChecked(e.Min);
    const std::array<QCheckBox*, 8> days = { nullptr, ChBESu, ChBEMo, ChBETu, ChBEWe, ChBETh, ChBEFr, ChBESa };
    for (int d = 1; d <= 7; ++d)
        days[d]->setChecked(e.RunOnDays[d]);

    // The last counter above 0 wins: each one shown selects its unit and clears the others.
    RGERunEveryX->SetItemIndex(-1);
    const std::array<std::pair<QLineEdit*, std::int32_t>, 4> counters = { { { EdXMinute, e.RunEveryXMin },
        { EdXHour, e.RunEveryXHour }, { EdXDay, e.RunEveryXDay }, { EdXMonth, e.RunEveryXMon } } };
    for (int unit = 0; unit < 4; ++unit) {
        auto [field, counter] = counters[unit];
        if (counter > 0) {
            RGERunEveryX->SetItemIndex(unit + 1);
            field->setEnabled(true);
        }
        PutIntervalText(field, counter > 0 ? counter : 0);
    }
    if (e.RunEveryXMin <= 0 && e.RunEveryXHour <= 0 && e.RunEveryXDay <= 0 && e.RunEveryXMon <= 0)
        RGERunEveryX->SetItemIndex(0);

    ChBERunOnSemOnly->setChecked(e.RunSemOnly);
    ChBERunOnSemOnlyOnClick();
    ChBERunDaily->setChecked(e.RunDaily);
    ChBERunDailyOnClick();
    ChBERunMonUltimo->setChecked(e.RunAtMonUltimo);
    ChBERunAtStartup->setChecked(e.RunAtStartup);
    ChBERunAtEnd->setChecked(e.RunAtEnd);

    if (e.DoNotRunFrom > 0 || e.DoNotRunFromRead)
        EdEDoNotRunFrom->setText(TextOfBytes(EventMomentText(e.DoNotRunFrom, e.DoNotRunFromRead, false)));
    if (e.DoNotRunUntil > 0 || e.DoNotRunUntilRead)
        EdEDoNotRunUntil->setText(TextOfBytes(EventMomentText(e.DoNotRunUntil, e.DoNotRunUntilRead, false)));
    ChBEDoNotRun->setChecked(e.DoNotRunFrom > 0 && e.DoNotRunUntil > 0);
    ChBEDoNotRunOnClick();

    ChBEWriteLog->setChecked(e.Log);
    ChBEUnmissable->setChecked(e.Unmissable);

    ChBESemPath->setChecked(!e.SemPath.empty());
    ChBESemPathOnClick();
    EdESemPath->setText(TextOfBytes(e.SemPath));
    ChBEDelSemAfterStart->setChecked(e.DelSemAfterStart);

    ChBEDenySemPath->setChecked(!e.DenyPath.empty());
    EdEDenySemPath->setText(TextOfBytes(e.DenyPath));
    ChBEDenySemPathOnClick();

    ChBESemDelay->setChecked(e.SemDelay > 0);
    EdESemDelay->setText(QString::number(e.SemDelay));
    ChBESemDelayOnClick();

    ChBERelated->setChecked(e.Related);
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
    TEvent& e = *setup_.EventTable[n];
    e.Program = BytesOfText(EdEProgram->text());
    e.Parameters = BytesOfText(EdEParams->text());
    if (RGEType->ItemIndex() >= 0)
        e.Type = TypeLetterOfItem(RGEType->ItemIndex());
    const bool wasSemOnly = e.RunSemOnly;
    if (MomentTyped(EdEDate, e.EDate, e.EDateRead, true))
        e.EDate = ReadEventDate(BytesOfText(EdEDate->text())).value_or(0.0L);
    if (MomentTyped(EdETime, e.ETime, e.ETimeRead, false))
        e.ETime = ReadEventTime(BytesOfText(EdETime->text())).value_or(0.0L);
    e.Min = ChBERunMinimized->isChecked();
    const std::array<QCheckBox*, 8> days = { nullptr, ChBESu, ChBEMo, ChBETu, ChBEWe, ChBETh, ChBEFr, ChBESa };
    for (int d = 1; d <= 7; ++d)
        e.RunOnDays[d] = days[d]->isChecked();

    const std::array<std::pair<QLineEdit*, std::int32_t*>, 4> counters = { { { EdXMinute, &e.RunEveryXMin },
        { EdXHour, &e.RunEveryXHour }, { EdXDay, &e.RunEveryXDay }, { EdXMonth, &e.RunEveryXMon } } };
    const int unit = RGERunEveryX->ItemIndex();
    if (unit >= 0) {
        for (int i = 0; i < 4; ++i) {
            auto [field, counter] = counters[i];
            if (i + 1 == unit)
                *counter = ReadEventInteger(BytesOfText(field->text())).value_or(*counter);
            else
                *counter = 0;
        }
    }

    e.RunDaily = ChBERunDaily->isChecked();
    e.RunSemOnly = ChBERunOnSemOnly->isChecked();
    e.RunAtStartup = ChBERunAtStartup->isChecked();
    e.RunAtEnd = ChBERunAtEnd->isChecked();
    e.RunAtMonUltimo = ChBERunMonUltimo->isChecked();

    const bool fromTyped = MomentTyped(EdEDoNotRunFrom, e.DoNotRunFrom, e.DoNotRunFromRead, false);
    const bool untilTyped = MomentTyped(EdEDoNotRunUntil, e.DoNotRunUntil, e.DoNotRunUntilRead, false);
    if (ChBEDoNotRun->isChecked()) {
        // A "from" text that is no time leaves both values; a bad "until" only its own.
        if (const auto from = ReadEventTime(BytesOfText(EdEDoNotRunFrom->text()))) {
            if (fromTyped)
                e.DoNotRunFrom = *from;
            if (const auto until = ReadEventTime(BytesOfText(EdEDoNotRunUntil->text())); until && untilTyped)
                e.DoNotRunUntil = *until;
        }
    } else if (e.DoNotRunFrom > 0 && e.DoNotRunUntil > 0) {
        // Unticked by the user; a window that was never ticked stays as the file held it.
        e.DoNotRunFrom = 0.0L;
        e.DoNotRunUntil = 0.0L;
        e.DoNotRunFromRead.reset();
        e.DoNotRunUntilRead.reset();
    }

    e.Log = ChBEWriteLog->isChecked();
    e.Unmissable = ChBEUnmissable->isChecked();
    if (e.RunSemOnly && !wasSemOnly) {
        e.ETime = 0.0L;
        e.EDate = 0.0L;
        e.ETimeRead.reset();
        e.EDateRead.reset();
    }
    e.DelSemAfterStart = ChBEDelSemAfterStart->isChecked();
    e.SemPath = ChBESemPath->isChecked() ? BytesOfText(EdESemPath->text()) : std::string();
    e.DenyPath = ChBEDenySemPath->isChecked() ? BytesOfText(EdEDenySemPath->text()) : std::string();
    if (ChBESemDelay->isChecked())
        e.SemDelay = ReadEventInteger(BytesOfText(EdESemDelay->text())).value_or(e.SemDelay);
    else if (e.SemDelay > 0)
        e.SemDelay = 0;
    e.Related = ChBERelated->isChecked();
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
        const QSignalBlocker blocker(CBEName);
        CBEName->clearEditText();
    }
    EdEProgram->clear();
    EdEParams->clear();
    SetEventDefaults();
}

void TFMain::PutIntervalText(QLineEdit* field, int counter)
{
    const QString text = QString::number(counter);
    // A text equal to the field's raises no change signal; its rule runs all the same.
    if (field->text() == text)
        IntervalRule(field, field == EdXMinute ? 1 : field == EdXHour ? 2 : field == EdXDay ? 3 : 4);
    else
        field->setText(text);
}
