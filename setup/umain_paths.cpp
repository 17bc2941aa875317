// Page "Paths / Shutdown": semaphores, paths, and the shutdown feature with its kill list.
#include "ufieldlimit.h"
#include "uhandler.h"
#include "umain.h"

#include <algorithm>

// Edits the semaphore names, the paths and the list of programs to kill at shutdown. The kill list
// is kept in the list box: adding copies its rows into a vector, lets AddKillName place the new
// name there, and inserts a row at the same position, so that box and vector agree in order.
// ApplyShutdownRule reads the shutdown check box and switches the controls that depend on it; the
// add and delete buttons are among them, so the list can't be edited while shutdown is off.
QWidget* TFMain::BuildPathsPage()
{
    auto* page = new QWidget;
    GroupBox4 = MakeGroupBox(page, "GroupBox4", "Semaphores", { 9, 4, 517, 52 });
    Label7 = MakeLabel(GroupBox4, "Label7", "ReadConfig", { 10, 24, 76, 17 });
    EdCfgReadSem = MakeEdit(GroupBox4, "EdCfgReadSem", { 88, 20, 165, 23 });
    Label8 = MakeLabel(GroupBox4, "Label8", "EndSem", { 272, 24, 64, 17 });
    EdEndSem = MakeEdit(GroupBox4, "EdEndSem", { 340, 20, 165, 23 });

    GroupBox5 = MakeGroupBox(page, "GroupBox5", "Paths / Files", { 9, 60, 517, 116 });
    Label11 = MakeLabel(GroupBox5, "Label11", "LogPath", { 10, 24, 66, 17 });
    EdLogPath = MakeEdit(GroupBox5, "EdLogPath", { 78, 20, 185, 23 });
    Label9 = MakeLabel(GroupBox5, "Label9", "PIDPath", { 10, 54, 66, 17 });
    EdPIDPath = MakeEdit(GroupBox5, "EdPIDPath", { 78, 50, 185, 23 });
    Label10 = MakeLabel(GroupBox5, "Label10", "MissPath", { 10, 84, 66, 17 });
    EdMissPath = MakeEdit(GroupBox5, "EdMissPath", { 78, 80, 185, 23 });
    Label30 = MakeLabel(GroupBox5, "Label30", "killfile", { 274, 24, 46, 17 });
    EdShutdownKillListFile = MakeEdit(GroupBox5, "EdShutdownKillListFile", { 322, 20, 185, 23 }, "kill");
    Label31 = MakeLabel(GroupBox5, "Label31", "(for the shutdown feature)", { 322, 48, 185, 17 });

    GroupBox15 = MakeGroupBox(page, "GroupBox15",
        "Shutdown (shutdown computer when velkodar ends) be CAREFUL with this feature", { 9, 183, 517, 137 });
    ChBShutdown = MakeCheckBox(GroupBox15, "ChBShutdown", "do a shutdown", { 10, 22, 150, 20 });
    LKillPrg = MakeLabel(GroupBox15, "LKillPrg", "kill program", { 10, 52, 116, 17 });
    EdKillPrg = MakeEdit(GroupBox15, "EdKillPrg", { 128, 48, 121, 23 });
    LKillPrgParam = MakeLabel(GroupBox15, "LKillPrgParam", "kill prg parameter", { 10, 80, 116, 17 });
    EdKillPrgParam = MakeEdit(GroupBox15, "EdKillPrgParam", { 128, 76, 121, 23 });
    LShutdownPrg = MakeLabel(GroupBox15, "LShutdownPrg", "shutdown program", { 10, 108, 116, 17 });
    EdShutdownPrg = MakeEdit(GroupBox15, "EdShutdownPrg", { 128, 104, 121, 23 });
    LKillList = MakeLabel(GroupBox15, "LKillList", "programs to kill at shutdown", { 262, 20, 200, 17 });
    LBKill = MakeListBox(GroupBox15, "LBKill", { 262, 40, 161, 79 });
    BKillAdd = MakeButton(GroupBox15, "BKillAdd", "&Add", { 432, 40, 75, 25 });
    BKillDelete = MakeButton(GroupBox15, "BKillDelete", "&Delete", { 432, 94, 75, 25 });

    // A new text field on this page needs a row here, or its input is not limited.
    const struct {
        QLineEdit* field;
        const char* key;
    } limits[] = {
        { EdCfgReadSem, "CfgReadSem" },
        { EdEndSem, "EndSem" },
        { EdLogPath, "LogPath" },
        { EdPIDPath, "PIDPath" },
        { EdMissPath, "MissPath" },
        { EdShutdownKillListFile, "ShutdownKillListFile" },
        { EdKillPrg, "KillProgram" },
        { EdKillPrgParam, "KillParameter" },
        { EdShutdownPrg, "ShutdownProgram" },
    };
    for (const auto& limit : limits)
        LimitField(limit.field, limit.key);

    Bind(ChBShutdown, &QCheckBox::clicked, this, &TFMain::ChBShutdownOnClick);
    Bind(BKillAdd, &QPushButton::clicked, this, &TFMain::BKillAddOnClick);
    Bind(BKillDelete, &QPushButton::clicked, this, &TFMain::BKillDeleteOnClick);
    return page;
}

void TFMain::ChBShutdownOnClick()
{
    ApplyShutdownRule();
}

void TFMain::BKillAddOnClick()
{
    QString text = "something.exe";
    if (!dialogs_.InputQuery("A program to kill", "filename of program to kill (without path!).", text))
        return;
    const std::string name = BytesOfText(text);
    if (!KillNameAccepted(name)) {
        ShowMessageText("you have not specified an exe filename.");
        return;
    }
    // The box is where the present names are held, so they are read from it, top to bottom.
    std::vector<std::string> names;
    for (int i = 0; i < LBKill->count(); ++i)
        names.push_back(BytesOfText(LBKill->item(i)->text()));
    // False means that the name was not added to names, so the box is left as it is.
    if (!AddKillName(names, name))
        return;
    // names now holds the new entry where AddKillName put it, and the search turns that into a
    // row: a third entry gives row 2. Inserting there keeps the box in the order of names.
    const auto row = std::find(names.begin(), names.end(), name) - names.begin();
    LBKill->insertItem(static_cast<int>(row), text);
}

void TFMain::BKillDeleteOnClick()
{
    const QList<QListWidgetItem*> selected = LBKill->selectedItems();
    // front() needs a list that is not empty. takeItem() takes the item out of the box and leaves
    // its ownership with the caller, so it is deleted here.
    if (!selected.isEmpty())
        delete LBKill->takeItem(LBKill->row(selected.front()));
}

void TFMain::ApplyShutdownRule()
{
    const bool on = ChBShutdown->isChecked();
    // The element type is spelled out because the controls are of different classes and it could
    // not be deduced from them. EdShutdownKillListFile is not in the list and stays editable.
    for (QWidget* control : std::initializer_list<QWidget*> { EdKillPrg, EdKillPrgParam, EdShutdownPrg, LBKill,
             BKillAdd, BKillDelete, LKillPrg, LKillPrgParam, LShutdownPrg, LKillList })
        control->setEnabled(on);
}
