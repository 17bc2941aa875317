// Page "Events base": the event's name, program and parameters, its start and its type.
#include "uhandler.h"
#include "umain.h"

#include <QDragMoveEvent>

// Builds the first event page: name, program and parameters, start time and weekdays, and the
// program type. Widgets are created first and connected last, so the initial ticks and the first
// type item set off no handler. ShowEvent and StoreEvent work on the widgets through the members
// set here. The program field also has two drag hooks, which are plain callbacks and not signals
// and so are wrapped in RunHandler by hand.
QWidget* TFMain::BuildEventsBasePage()
{
    auto* page = new QWidget;
    GroupBox11 = MakeGroupBox(page, "GroupBox11", "General", { 5, 4, 517, 100 });
    Label15 = MakeLabel(GroupBox11, "Label15", "Event name", { 8, 23, 72, 17 });
    // Editable, so a name can be typed; StoreEvent writes the typed text back into the selected
    // list entry.
    CBEName = MakeComboBox(GroupBox11, "CBEName", { 80, 19, 221, 24 }, true);
    Label16 = MakeLabel(GroupBox11, "Label16", "Program", { 8, 50, 72, 17 });
    // The local pointer keeps the TDropEdit type, which the two drag hooks below need.
    auto* program = new TDropEdit(GroupBox11, "EdEProgram", { 80, 46, 221, 23 });
    EdEProgram = program;
    BEProgram = MakeBitButton(GroupBox11, "BEProgram", "&Find...", { 304, 45, 57, 25 });
    Label17 = MakeLabel(GroupBox11, "Label17", "Parameters", { 8, 76, 72, 17 });
    EdEParams = MakeEdit(GroupBox11, "EdEParams", { 80, 72, 221, 23 });
    BENew = MakeBitButton(GroupBox11, "BENew", "&New", { 306, 17, 57, 26 });
    BEDelete = MakeButton(GroupBox11, "BEDelete", "&Delete", { 366, 17, 57, 26 });
    BEDefaults = MakeButton(GroupBox11, "BEDefaults", "&Defaults", { 426, 17, 57, 26 });
    BMakeNote =
        MakeBitButton(GroupBox11, "BMakeNote", "&make note", { 366, 47, 121, 48 }, "document-new", QStyle::SP_FileIcon);

    GroupBox10 = MakeGroupBox(page, "GroupBox10", "Event start", { 5, 108, 217, 216 });
    LETime = MakeLabel(GroupBox10, "LETime", "Time", { 8, 24, 40, 17 });
    EdETime = MakeEdit(GroupBox10, "EdETime", { 50, 20, 97, 23 });
    LEDate = MakeLabel(GroupBox10, "LEDate", "Date", { 8, 50, 40, 17 });
    EdEDate = MakeEdit(GroupBox10, "EdEDate", { 50, 46, 97, 23 });
    ChBERunDaily = MakeCheckBox(GroupBox10, "ChBERunDaily", "run every day", { 8, 102, 150, 20 });
    // The seven day boxes start ticked, as SetEventDefaults leaves them. The page puts Monday
    // first, while the record counts from Sunday.
    ChBEMo = MakeCheckBox(GroupBox10, "ChBEMo", "Monday", { 8, 126, 100, 20 }, true);
    ChBETu = MakeCheckBox(GroupBox10, "ChBETu", "Tuesday", { 8, 148, 100, 20 }, true);
    ChBEWe = MakeCheckBox(GroupBox10, "ChBEWe", "Wednesday", { 8, 170, 100, 20 }, true);
    ChBETh = MakeCheckBox(GroupBox10, "ChBETh", "Thursday", { 110, 126, 100, 20 }, true);
    ChBEFr = MakeCheckBox(GroupBox10, "ChBEFr", "Friday", { 110, 148, 100, 20 }, true);
    ChBESa = MakeCheckBox(GroupBox10, "ChBESa", "Saturday", { 110, 170, 100, 20 }, true);
    ChBESu = MakeCheckBox(GroupBox10, "ChBESu", "Sunday", { 110, 192, 100, 20 }, true);
    BEDateTimeList = MakeBitButton(GroupBox10, "BEDateTimeList", "list...", { 50, 72, 97, 26 });
    Image1 = MakeImage(GroupBox10, "Image1", { 158, 20, 47, 46 }, "appointment-new", QStyle::SP_FileDialogInfoView);

    // StoreEvent turns the item index into a type letter and ShowEvent turns the letter back into
    // an index. The order of these eight entries, 0 to 7, is therefore a rule: it must agree with
    // TypeItemOfLetter and TypeLetterOfItem.
    RGEType = new TRadioGroup(page, "RGEType", "Type", { 225, 108, 129, 216 },
        { "OS/2 Fullscreen", "OS/2 Window", "OS/2 PM", "OS/2 detached", "DOS Fullscreen", "DOS Window", "WPS Object",
            "Killevent" });
    // Gives a usable index from the start; at -1 StoreEvent would keep the old type letter.
    RGEType->SetItemIndex(0);

    Button1 = MakeBitButton(page, "Button1", "more about wps objects", { 362, 292, 165, 30 }, "help-about",
        QStyle::SP_MessageBoxInformation);

    // Raised when the selected index changes, by the user or by code, and not for each typed
    // letter. Code that must not set it off blocks the signals of CBEName, as ShowNoEvent does.
    Bind(CBEName, &QComboBox::currentIndexChanged, this, &TFMain::CBENameOnChange);
    // The hook must return a bool, but the lambda given to RunHandler has no result, so the answer
    // travels through can. It stays false unless EdEProgramOnCanDrag returns true.
    program->OnCanDrag = [this] {
        bool can = false;
        RunHandler(dialogs_, [&] { can = EdEProgramOnCanDrag(); });
        return can;
    };
    // Qt owns the event and it lives only during the call, so a handler must not keep the pointer.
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
    // One connection to the button group covers all eight types.
    Bind(RGEType->Group, &QButtonGroup::idClicked, this, &TFMain::RGETypeOnClick);
    Bind(Button1, &QPushButton::clicked, this, &TFMain::Button1OnClick);
    return page;
}

void TFMain::CBENameOnChange()
{
}

// Accepts every drag without looking at it; the lambda in BuildEventsBasePage hands the answer on.
bool TFMain::EdEProgramOnCanDrag()
{
    return true;
}

void TFMain::EdEProgramOnDragOver(QDragMoveEvent*)
{
}

void TFMain::BEProgramOnClick()
{
}

void TFMain::BENewOnClick()
{
}

void TFMain::BEDeleteOnClick()
{
}

void TFMain::BEDefaultsOnClick()
{
}

void TFMain::BMakeNoteOnClick()
{
}

void TFMain::EdETimeOnExit()
{
}

void TFMain::EdEDateOnExit()
{
}

void TFMain::ChBERunDailyOnClick()
{
}

void TFMain::BEDateTimeListOnClick()
{
}

void TFMain::RGETypeOnClick()
{
}

void TFMain::Button1OnClick()
{
}

void TFMain::ShowEvent(int)
{
}

void TFMain::StoreEvent(int)
{
}
