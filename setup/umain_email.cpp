// Page "EMail": the addresses, when to mail, and the mail program.
#include "ufieldlimit.h"
#include "uhandler.h"
#include "umain.h"

#include <QFileDialog>

// Lays out the mail settings and lets the user pick the mail program from disk. BuildEmailPage
// creates the widgets, limits the text fields and connects the Find button; BFindEmailPrgOnClick
// then runs the shared OpenDialog and writes the chosen path into EdEmailPrg. Stored settings are
// neither read nor written here.
QWidget* TFMain::BuildEmailPage()
{
    // Created without a parent, so whoever takes the returned page must give it one or delete it.
    auto* page = new QWidget;
    GroupBox6 = MakeGroupBox(page, "GroupBox6", "User Information", { 9, 8, 509, 88 });
    Label13 = MakeLabel(GroupBox6, "Label13", "email to", { 10, 26, 78, 17 });
    EdEmailTo = MakeEdit(GroupBox6, "EdEmailTo", { 88, 22, 413, 23 });
    Label14 = MakeLabel(GroupBox6, "Label14", "email from", { 10, 56, 78, 17 });
    EdEmailFrom = MakeEdit(GroupBox6, "EdEmailFrom", { 88, 52, 413, 23 });

    GroupBox7 = MakeGroupBox(page, "GroupBox7", "Email", { 9, 100, 509, 132 });
    ChBEmailOnEnd = MakeCheckBox(GroupBox7, "ChBEmailOnEnd", "on end", { 10, 22, 92, 20 });
    ChBEmailOnStart = MakeCheckBox(GroupBox7, "ChBEmailOnStart", "on start", { 10, 48, 92, 20 });
    CHBEmailOnTrap = MakeCheckBox(GroupBox7, "CHBEmailOnTrap", "on trap", { 10, 74, 92, 20 });
    ChBEmailLog = MakeCheckBox(GroupBox7, "ChBEmailLog", "logfile", { 10, 100, 92, 20 });
    Label19 = MakeLabel(GroupBox7, "Label19", "email program", { 104, 26, 90, 17 });
    EdEmailPrg = MakeEdit(GroupBox7, "EdEmailPrg", { 194, 22, 249, 23 }, "sendomat.exe");
    BFindEmailPrg = MakeBitButton(GroupBox7, "BFindEmailPrg", "&Find", { 446, 21, 57, 25 });
    Label20 = MakeLabel(GroupBox7, "Label20", "parameter", { 104, 56, 90, 17 });
    EdEmailPrgParam = MakeEdit(GroupBox7, "EdEmailPrgParam", { 194, 52, 249, 23 }, "-h -f$FILE");
    Label21 = MakeLabel(GroupBox7, "Label21", "(use $FILE as replacement for file to send)", { 194, 80, 300, 17 });

    // The edits must exist by now, as LimitField is handed their pointers.
    LimitField(EdEmailTo, "EmailTo");
    LimitField(EdEmailFrom, "EmailFrom");
    LimitField(EdEmailPrg, "EmailPrg");
    LimitField(EdEmailPrgParam, "EmailPrgParam");

    Bind(BFindEmailPrg, &QPushButton::clicked, this, &TFMain::BFindEmailPrgOnClick);
    return page;
}

void TFMain::BFindEmailPrgOnClick()
{
    // The program patterns filter this search only; the shared dialog keeps no suffix or filter.
    const QStringList filters = OpenDialog->nameFilters();
    // Set on each run: the config file page puts the same dialog into AnyFile mode, and neither
    // handler puts the mode back.
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    // Qt matches only the patterns inside the parentheses; the text before them is just a label.
    OpenDialog->setNameFilters({ "*.exe;*.cmd;*.btm (*.exe *.cmd *.btm)", "All files (*)" });
    const std::optional<QString> chosen = dialogs_.RunFileDialog(*OpenDialog);
    // Put back before the result is looked at, so a cancelled search restores the filters as well.
    OpenDialog->setNameFilters(filters);
    if (chosen)
        EdEmailPrg->setText(*chosen);
}
