// Page "Events base": the event's name, program and parameters, its start and its type.
#include "uconfig.h"
#include "uevent.h"
#include "ufieldlimit.h"
#include "uhandler.h"
#include "umain.h"

#include <QDragMoveEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QSignalBlocker>
#include <QUrl>

// Keeps the event combo box, the controls around it and setup_.EventTable in step: combo row k
// belongs to table slot k + 1, and setup_.CurrentEvent is the slot on show, 0 for none. Switching
// to another event or adding one first stores the controls into the slot being left, then shows or
// resets them. Code that changes the rows blocks the combo's signals, because CBENameOnChange
// would otherwise store into whatever slot CurrentEvent names at that moment. The time and date
// are checked when their fields are left.
QWidget* TFMain::BuildEventsBasePage()
{
    auto* page = new QWidget;
    GroupBox11 = MakeGroupBox(page, "GroupBox11", "General", { 5, 4, 517, 100 });
    Label15 = MakeLabel(GroupBox11, "Label15", "Event name", { 8, 23, 78, 17 });
    CBEName = MakeComboBox(GroupBox11, "CBEName", { 88, 19, 221, 24 }, true);
    Label16 = MakeLabel(GroupBox11, "Label16", "Program", { 8, 50, 78, 17 });
    auto* program = new TDropEdit(GroupBox11, "EdEProgram", { 88, 46, 221, 23 });
    EdEProgram = program;
    BEProgram = MakeBitButton(GroupBox11, "BEProgram", "&Find...", { 312, 45, 57, 25 });
    Label17 = MakeLabel(GroupBox11, "Label17", "Parameters", { 8, 76, 78, 17 });
    EdEParams = MakeEdit(GroupBox11, "EdEParams", { 88, 72, 221, 23 });
    BENew = MakeBitButton(GroupBox11, "BENew", "&New", { 314, 17, 57, 26 });
    BEDelete = MakeButton(GroupBox11, "BEDelete", "&Delete", { 374, 17, 57, 26 });
    BEDefaults = MakeButton(GroupBox11, "BEDefaults", "&Defaults", { 434, 17, 57, 26 });
    BMakeNote =
        MakeBitButton(GroupBox11, "BMakeNote", "&make note", { 374, 47, 121, 48 }, "document-new", QStyle::SP_FileIcon);

    GroupBox10 = MakeGroupBox(page, "GroupBox10", "Event start", { 5, 108, 217, 216 });
    LETime = MakeLabel(GroupBox10, "LETime", "Time", { 8, 24, 40, 17 });
    EdETime = MakeEdit(GroupBox10, "EdETime", { 50, 20, 97, 23 });
    LEDate = MakeLabel(GroupBox10, "LEDate", "Date", { 8, 50, 40, 17 });
    EdEDate = MakeEdit(GroupBox10, "EdEDate", { 50, 46, 97, 23 });
    ChBERunDaily = MakeCheckBox(GroupBox10, "ChBERunDaily", "run every day", { 8, 102, 150, 20 });
    ChBEMo = MakeCheckBox(GroupBox10, "ChBEMo", "Monday", { 8, 126, 100, 20 }, true);
    ChBETu = MakeCheckBox(GroupBox10, "ChBETu", "Tuesday", { 8, 148, 100, 20 }, true);
    ChBEWe = MakeCheckBox(GroupBox10, "ChBEWe", "Wednesday", { 8, 170, 100, 20 }, true);
    ChBETh = MakeCheckBox(GroupBox10, "ChBETh", "Thursday", { 110, 126, 100, 20 }, true);
    ChBEFr = MakeCheckBox(GroupBox10, "ChBEFr", "Friday", { 110, 148, 100, 20 }, true);
    ChBESa = MakeCheckBox(GroupBox10, "ChBESa", "Saturday", { 110, 170, 100, 20 }, true);
    ChBESu = MakeCheckBox(GroupBox10, "ChBESu", "Sunday", { 110, 192, 100, 20 }, true);
    BEDateTimeList = MakeBitButton(GroupBox10, "BEDateTimeList", "list...", { 50, 72, 97, 26 });
    Image1 = MakeImage(GroupBox10, "Image1", { 158, 20, 47, 46 }, "appointment-new", QStyle::SP_FileDialogInfoView);

    RGEType = new TRadioGroup(page, "RGEType", "Type", { 225, 108, 129, 216 },
        { "OS/2 Fullscreen", "OS/2 Window", "OS/2 PM", "OS/2 detached", "DOS Fullscreen", "DOS Window", "WPS Object",
            "Killevent" });
    RGEType->SetItemIndex(0);

    Button1 = MakeBitButton(page, "Button1", "more about wps objects", { 362, 292, 165, 30 }, "help-about",
        QStyle::SP_MessageBoxInformation);

    // Each field holds what one line of the file can take.
    LimitFieldBytes(CBEName->lineEdit(), MaxNameLength);
    LimitField(EdEProgram, "Program");
    LimitField(EdEParams, "Parameters");

    // A pick changes the entry, typing the text; the program's own changes run no handler.
    Bind(CBEName, &QComboBox::currentIndexChanged, this, &TFMain::CBENameOnChange);
    Bind(CBEName->lineEdit(), &QLineEdit::textEdited, this, &TFMain::CBENameOnChange);
    program->OnCanDrag = [this] {
        bool can = false;
        RunHandler(dialogs_, [&] { can = EdEProgramOnCanDrag(); });
        return can;
    };
    program->OnDragOver = [this](QDragMoveEvent* event) { RunHandler(dialogs_, [&] { EdEProgramOnDragOver(event); }); };
    Bind(BEProgram, &QPushButton::clicked, this, &TFMain::BEProgramOnClick);
    Bind(BENew, &QPushButton::clicked, this, &TFMain::BENewOnClick);
    Bind(BEDelete, &QPushButton::clicked, this, &TFMain::BEDeleteOnClick);
    Bind(BEDefaults, &QPushButton::clicked, this, &TFMain::BEDefaultsOnClick);
    Bind(BMakeNote, &QPushButton::clicked, this, &TFMain::BMakeNoteOnClick);
    BindExit(EdETime, dialogs_, [this] { EdETimeOnExit(); });
    BindExit(EdEDate, dialogs_, [this] { EdEDateOnExit(); });
    Bind(ChBERunDaily, &QCheckBox::clicked, this, &TFMain::ChBERunDailyOnClick);
    Bind(BEDateTimeList, &QPushButton::clicked, this, &TFMain::BEDateTimeListOnClick);
    Bind(RGEType->Group, &QButtonGroup::idClicked, this, &TFMain::RGETypeOnClick);
    Bind(Button1, &QPushButton::clicked, this, &TFMain::Button1OnClick);
    return page;
}

void TFMain::CBENameOnChange()
{
    // The controls still show the event being left, so they are stored before ShowEvent fills them
    // with the next one. At 0 there is no event to store.
    if (setup_.CurrentEvent > 0)
        StoreEvent(setup_.CurrentEvent);
    // Rows count from 0 and events from 1, so row 2 is event 3. With no row chosen, currentIndex()
    // is -1 and n is 0: nothing is shown and CurrentEvent becomes 0.
    const int n = CBEName->currentIndex() + 1;
    if (n > 0)
        ShowEvent(n);
    setup_.CurrentEvent = n;
    // Takes the names of all rows, not just the current one. With three rows, k runs from 0 to 2
    // and fills slots 1 to 3; a slot without an event is skipped.
    for (int k = 0; k < CBEName->count() && k < MaxEvents; ++k)
        if (const auto& e = setup_.EventTable[k + 1])
            e->Name = BytesOfText(CBEName->itemText(k));
}

bool TFMain::EdEProgramOnCanDrag()
{
    return true;
}

void TFMain::EdEProgramOnDragOver(QDragMoveEvent* event)
{
    // Only a local file from outside the program: its full path, set while it is dragged over.
    if (IsInternalDrag(event))
        return;
    // The first local file decides: links before it are skipped, files after it are not looked at.
    // Of a web link, a.txt and b.txt, the field gets a.txt.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // A path the field would have to cut is another file: refused.
        if (!FitsField(EdEProgram, path))
            return;
        EdEProgram->setText(path);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
}

void TFMain::BEProgramOnClick()
{
    FindFile(EdEProgram, true);
}

void TFMain::FindFile(QLineEdit* field, bool existingOnly)
{
    // The dialog is shared with BChangeConfigFileOnClick, which wants AnyFile, so the mode is set
    // before each use.
    OpenDialog->setFileMode(existingOnly ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const std::optional<QString> chosen = dialogs_.RunFileDialog(*OpenDialog);
    if (!chosen)
        return;
    if (!FitsField(field, *chosen)) {
        dialogs_.ShowMessage("cannot use this file name: it is too long or holds a line break");
        return;
    }
    field->setText(*chosen);
}

void TFMain::BENewOnClick()
{
    // The new event takes slot count + 1, so one must be free. The number in the message is
    // spelled out and does not follow MaxEvents.
    if (CBEName->count() >= MaxEvents) {
        dialogs_.ShowMessage("already have 99 events, the most there can be");
        return;
    }
    QString text = "<Event name>";
    if (!dialogs_.InputQuery("New Event", "Please give a name for the new event.", text))
        return;
    // The name as the combo's field can hold it.
    text = TextOfBytes(CutText(WithoutLineBreaks(BytesOfText(text)), MaxNameLength));
    // The comparison is made after the cut, so two long names that differ only beyond
    // MaxNameLength count as the same one. Upper and lower case are told apart.
    for (int k = 0; k < CBEName->count(); ++k) {
        if (CBEName->itemText(k) == text) {
            dialogs_.ShowMessage("already have an event with this name");
            return;
        }
    }
    if (setup_.CurrentEvent > 0)
        StoreEvent(setup_.CurrentEvent);
    // Taken before the row is added, this is the index of the new row and one less than the new
    // slot: with 4 events, row 4 and slot 5.
    const int count = CBEName->count();
    setup_.EventTable[count + 1] = std::make_unique<TEvent>();
    setup_.CurrentEvent = count + 1;
    {
        // CurrentEvent already names the new slot, so with signals on, CBENameOnChange would store
        // the previous event's controls into it.
        const QSignalBlocker blocker(CBEName);
        CBEName->addItem(text);
        CBEName->setCurrentIndex(count);
        CBEName->setEditText(text);
    }
    setup_.EventTable[count + 1]->Name = BytesOfText(text);
    EdEProgram->setText("<program for event>");
    EdEParams->clear();
    CBEName->setFocus();
}

void TFMain::BEDeleteOnClick()
{
    const int count = CBEName->count();
    int current = setup_.CurrentEvent;
    if (current < 1 || current > count)
        return;
    const TMsgButton answer = dialogs_.MessageBox(TMsgKind::Warning,
        TextOfBytes("Are you sure you want to delete" + setup_.LineBreak + "to the current event?"),
        { TMsgButton::Yes, TMsgButton::Cancel });
    if (answer == TMsgButton::Cancel)
        return;
    // Closes the gap so that slots and rows go on matching. Deleting event 3 of 5 moves 4 to 3 and
    // 5 to 4. Each move hands over ownership and frees the event that was in the target slot.
    for (int p = current; p < count; ++p)
        setup_.EventTable[p] = std::move(setup_.EventTable[p + 1]);
    // Needed when the last event is deleted: the loop then makes no pass and the event is still in
    // its slot. After a pass the slot is already empty.
    setup_.EventTable[count].reset();
    // Held to the end of the method. Removing the row can change the current index, and
    // CBENameOnChange would then store the deleted event's controls over the event that has moved
    // into its slot.
    const QSignalBlocker blocker(CBEName);
    CBEName->removeItem(current - 1);
    // Deleting the last event makes the one before it current: 5 of 5 leaves 4. Deleting the sole
    // event gives 0.
    if (current > CBEName->count())
        current = CBEName->count();
    setup_.CurrentEvent = current;
    if (current > 0) {
        ShowEvent(current);
        CBEName->setCurrentIndex(current - 1);
        CBEName->setEditText(CBEName->itemText(current - 1));
    } else {
        ShowNoEvent();
    }
}

void TFMain::BEDefaultsOnClick()
{
    const TMsgButton answer = dialogs_.MessageBox(TMsgKind::Warning,
        TextOfBytes("Are you sure you want to set defaults" + setup_.LineBreak + "to the current event?"),
        { TMsgButton::Ok, TMsgButton::Cancel });
    if (answer != TMsgButton::Cancel)
        SetEventDefaults();
}

void TFMain::EdETimeOnExit()
{
    const std::string text = BytesOfText(EdETime->text());
    // There are three outcomes: a time that can be read stays as typed, one for which
    // TimeFieldReplacement has a substitute is replaced without a message, and anything else goes
    // to InvalidTimeExit.
    if (ReadEventTime(text))
        return;
    if (const auto replacement = TimeFieldReplacement(text)) {
        EdETime->setText(TextOfBytes(*replacement));
        return;
    }
    InvalidTimeExit(EdETime, CurrentTimeText(), EventTimeText(0.0L));
}

void TFMain::EdEDateOnExit()
{
    if (!ReadEventDate(BytesOfText(EdEDate->text())))
        InvalidTimeExit(EdEDate, TodayDateText(), EventDateText(0.0L));
}

void TFMain::InvalidTimeExit(QLineEdit* field, const std::string& example, const std::string& putBack)
{
    // The message quotes the field's text, so it has to be built before putBack overwrites it.
    dialogs_.ShowMessage(TextOfBytes(InvalidTimeMessage(BytesOfText(field->text()), example)));
    field->setText(TextOfBytes(putBack));
    field->setFocus();
}

void TFMain::ChBERunDailyOnClick()
{
    const bool daily = ChBERunDaily->isChecked();
    // Daily ticks and locks all seven days. Switching it off unlocks them but leaves them ticked,
    // so the user clears the days that are not wanted.
    for (QCheckBox* day : { ChBEMo, ChBETu, ChBEWe, ChBETh, ChBEFr, ChBESa, ChBESu }) {
        if (daily)
            day->setChecked(true);
        day->setEnabled(!daily);
    }
    EdEDate->setEnabled(!daily);
    LEDate->setEnabled(!daily);
}

void TFMain::RGETypeOnClick()
{
    // The type is read when the event is stored; the click changes nothing on the pages.
}

void TFMain::Button1OnClick()
{
    const std::string program = "\"program\"";
    dialogs_.MessageBox(TMsgKind::Information,
        TextOfBytes("Unfortunately d&d onto the " + program +
            " field doesn't extract the object-ID of program objects yet. " + setup_.LineBreak +
            "But the scheduling of wps objects DO support this! " + "If you want program objects, " +
            "fill in its object-ID <xyz> as " + program + ". " + "How to get this...? Good question :-)"),
        { TMsgButton::Ok });
}
