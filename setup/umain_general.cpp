// Page "General settings": the configuration file in use, misc settings, colours, screen mode.
#include "Files.h"
#include "ufieldlimit.h"
#include "uhandler.h"
#include "umain.h"

#include <QFileDialog>

// Changes the configuration file in use, and keeps dependent controls enabled only while their
// check box is ticked. Picking a file puts its name in setup_.CfgFileName, then either loads it
// or, if it doesn't exist, offers to create it through SaveConfig. The Apply...Rule methods read
// the state of their box instead of being told it, so they can be called whenever that state may
// have changed.
QWidget* TFMain::BuildGeneralPage()
{
    auto* page = new QWidget;
    Label24 = MakeLabel(page, "Label24", "Using config file:", { 9, 8, 110, 17 });
    LConfigFile = MakePathLabel(page, "LConfigFile", "LConfigFile", { 124, 8, 317, 17 });
    BChangeConfigFile = MakeBitButton(page, "BChangeConfigFile", "&Change", { 453, 4, 57, 25 });

    GroupBox3 = MakeGroupBox(page, "GroupBox3", "Misc", { 281, 44, 225, 104 });
    ChBCheckConfig = MakeCheckBox(GroupBox3, "ChBCheckConfig", "Check Config", { 10, 20, 150, 20 }, true);
    ChbSignTime = MakeCheckBox(GroupBox3, "ChbSignTime", "SignTime", { 10, 45, 100, 20 });
    EdSignTime = MakeEdit(GroupBox3, "EdSignTime", { 112, 44, 29, 22 }, "0");
    // Stays off until ApplySignTimeRule finds the SignTime box ticked.
    EdSignTime->setEnabled(false);
    Label12 = MakeLabel(GroupBox3, "Label12", "Editor", { 10, 75, 50, 17 });
    CBEditor =
        MakeComboBox(GroupBox3, "CBEditor", { 56, 71, 161, 24 }, true, { "e.exe", "med.exe", "tedit.exe", "q.exe" });

    Label22 = MakeLabel(page, "Label22", "Colours for the Velkodar program", { 9, 156, 265, 17 });
    Label23 = MakeLabel(page, "Label23", "force Velkodar to use a screen mode", { 281, 156, 240, 17 });

    GroupBox2 = MakeGroupBox(page, "GroupBox2", "Colours", { 9, 176, 265, 136 });
    Label2 = MakeLabel(GroupBox2, "Label2", "TextColor", { 10, 24, 80, 17 });
    CBTextColor = MakeComboBox(GroupBox2, "CBTextColor", { 100, 20, 153, 24 }, false);
    Label3 = MakeLabel(GroupBox2, "Label3", "BackColor", { 10, 52, 80, 17 });
    CBBackColor = MakeComboBox(GroupBox2, "CBBackColor", { 100, 48, 153, 24 }, false);
    Label4 = MakeLabel(GroupBox2, "Label4", "WarnColor", { 10, 80, 80, 17 });
    CBWarnColor = MakeComboBox(GroupBox2, "CBWarnColor", { 100, 76, 153, 24 }, false);
    Label5 = MakeLabel(GroupBox2, "Label5", "InfoColor", { 10, 108, 80, 17 });
    CBInfoColor = MakeComboBox(GroupBox2, "CBInfoColor", { 100, 104, 153, 24 }, false);

    GroupBox13 = MakeGroupBox(page, "GroupBox13", "Special Screen mode", { 281, 176, 225, 136 });
    ChBSpecScreen = MakeCheckBox(GroupBox13, "ChBSpecScreen", "Special Screen Mode", { 10, 24, 200, 20 });
    RBScreenS = MakeRadioButton(GroupBox13, "RBScreenS", "small (25 lines)", { 30, 52, 180, 20 });
    RBScreenL = MakeRadioButton(GroupBox13, "RBScreenL", "large (50 lines", { 30, 78, 180, 20 });

    LimitField(EdSignTime, "signtime");
    LimitField(CBEditor->lineEdit(), "editor");

    Bind(BChangeConfigFile, &QPushButton::clicked, this, &TFMain::BChangeConfigFileOnClick);
    // clicked reports the user's clicks, not setChecked(), so code that ticks these boxes itself
    // has to call the matching Apply rule afterwards.
    Bind(ChbSignTime, &QCheckBox::clicked, this, &TFMain::ChbSignTimeOnClick);
    Bind(ChBSpecScreen, &QCheckBox::clicked, this, &TFMain::ChBSpecScreenOnClick);
    return page;
}

void TFMain::BChangeConfigFileOnClick()
{
    // A name that doesn't exist yet must be allowed here, since a new file can be created below.
    OpenDialog->setFileMode(QFileDialog::AnyFile);
    const std::optional<QString> chosen = dialogs_.RunFileDialog(*OpenDialog);
    if (!chosen)
        return;
    // SaveConfig and LoadConfig take no file name, so it has to be set before either is called. It
    // is kept as UTF-8, which fromStdString reads back in the question below, and it stays in use
    // even if the user answers No.
    setup_.CfgFileName = chosen->toStdString();
    LConfigFile->setText(*chosen);
    if (!FileExists(setup_.CfgFileName)) {
        const TMsgButton answer = dialogs_.MessageBox(TMsgKind::Warning,
            QString::fromStdString(
                setup_.CfgFileName + " doesn't exist!" + setup_.LineBreak + "Create a new one with this name?"),
            { TMsgButton::Yes, TMsgButton::No });
        // No disables both Save and Load, as the name now in use has no file behind it. A later
        // pick that exists, or is created, enables them again.
        const bool create = answer == TMsgButton::Yes;
        BSave->setEnabled(create);
        BLoad->setEnabled(create);
        if (create)
            SaveConfig();
        return;
    }
    BSave->setEnabled(true);
    BLoad->setEnabled(true);
    LoadConfig();
}

void TFMain::ChbSignTimeOnClick()
{
    ApplySignTimeRule();
}

void TFMain::ChBSpecScreenOnClick()
{
    ApplySpecScreenRule();
}

void TFMain::ApplySignTimeRule()
{
    EdSignTime->setEnabled(ChbSignTime->isChecked());
}

void TFMain::ApplySpecScreenRule()
{
    RBScreenS->setEnabled(ChBSpecScreen->isChecked());
    RBScreenL->setEnabled(ChBSpecScreen->isChecked());
}
