// The two dialogs of the page "Events base": the date/time list and the note of an event.
#include "Paths.h"
#include "udatetimelist.h"
#include "umain.h"
#include "unote.h"
#include "unotefile.h"

void TFMain::BEDateTimeListOnClick()
{
    TFDateTimeList& list = *forms_.FDateTimeList;
    list.EventCount = [this] { return CBEName->count(); };
    // Showing a hidden dialog refills it through its show event; an open one is refilled here.
    if (list.isVisible()) {
        list.FDateTimeListOnShow();
        list.raise();
    } else {
        list.show();
    }
    list.activateWindow();
}

void TFMain::BMakeNoteOnClick()
{
    const int noteNumber = CBEName->currentIndex() >= 0 ? CBEName->currentIndex() + 1 : 1;
    setup_.CurrentEvent = noteNumber;
    TFNote& note = *forms_.FNote;
    note.NoteFile = ChooseNoteFile(setup_, noteNumber, CBEName->count(), BytesOfText(EdEParams->text()));
    if (note.exec() != QDialog::Accepted || !note.NoteAccepted)
        return;
    if (note.NoteKind != 1 && note.NoteText.empty())
        return;
    EdEProgram->setText(TextOfBytes(JoinPath(setup_.WorkDir, "popup.exe")));
    const std::string parameters = note.NoteKind == 1 ? LongNoteParameters(note.NoteFile, note.NoteBeep)
                                                      : ShortNoteParameters(note.NoteText, note.NoteBeep);
    EdEParams->setText(TextOfBytes(parameters));
    RGEType->SetItemIndex(2);
}
