#include "umain.h"

#include "Files.h"
#include "Paths.h"
#include "uhandler.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHideEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QWindow>

namespace {

void SelectColor(QComboBox* combo, std::int32_t number)
{
    // The count goes along because the background combo holds fewer colours than the others.
    combo->setCurrentIndex(ColorComboIndex(number, combo->count()));
}

} // namespace

TFMain::TFMain(TSetup& setup, TDialogs& dialogs)
    : setup_(setup)
    , dialogs_(dialogs)
{
    setObjectName("FMain");
    setWindowTitle("FMain");
    setFixedSize(565, 463);

    TBN = new QTabWidget(this);
    TBN->setObjectName("TBN");
    TBN->setGeometry(0, 0, 565, 414);
    QFont font = TBN->font();
    font.setPointSize(9);
    TBN->setFont(font);
    const struct {
        QWidget* page;
        const char* caption;
        const char* hint;
    } pages[] = {
        { BuildGeneralPage(), "General settings", "General settings" },
        { BuildPathsPage(), "Paths / Shutdown", "Paths and shutdown feature" },
        { BuildEmailPage(), "EMail", "Velkodar's email feature" },
        { BuildEventsBasePage(), "Events base", "Events base configuration" },
        { BuildEventsAdvancedPage(), "Events advanced", "Event advanced configuration" },
    };
    for (const auto& page : pages) {
        const int index = TBN->addTab(page.page, page.caption);
        TBN->setTabToolTip(index, page.hint);
    }
    // The last page stays in front until FMainOnShow brings page 0 forward at its end.
    TBN->setCurrentIndex(4);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 415, 565, 48);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFont(font);
    BuildButtonBar();

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName("OpenDialog");
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);

    // Has to follow the pages and the button bar, as only controls that already exist can be put
    // in order.
    ApplyCreationTabOrder(this);
    dialogs_.SetParentWindow(this);
}

void TFMain::setVisible(bool visible)
{
    // Runs before the base call, so the window is moved while still hidden and does not jump on
    // the screen. The flag is set first, so a handler that fails is not tried again.
    if (visible && !setUpDone_) {
        setUpDone_ = true;
        RunHandler(dialogs_, [this] { FMainOnSetupShow(); });
    }
    QWidget::setVisible(visible);
}

void TFMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt shows the window again after every restore; start-up runs once.
    if (shownOnce_)
        return;
    // Set before the handler, whose modal boxes run an event loop of their own: a further show
    // event arriving there must not begin a second start-up.
    shownOnce_ = true;
    RunHandler(dialogs_, [this] { FMainOnShow(); });
}

void TFMain::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hide before the first show has no position worth keeping.
    if (shownOnce_)
        RunHandler(dialogs_, [this] { FMainOnHide(); });
}

void TFMain::closeEvent(QCloseEvent* event)
{
    RunHandler(dialogs_, [this] { FMainOnClose(); });
    // Reached only when FMainOnClose failed with an exception, since EndSetup does not return.
    event->accept();
}

void TFMain::FMainOnSetupShow()
{
    MoveFrame(setup_.MainLeft, setup_.MainTop);
}

// The stored position is the frame's, as a hide reads it (x(), y()). Once the window exists but
// before it is first mapped, move() alone places the contents there and the frame a title bar
// higher: the native window is told that the position includes the frame.
void TFMain::MoveFrame(int left, int top)
{
    move(left, top);
    if (QWindow* window = windowHandle())
        window->setFramePosition({ left, top });
}

void TFMain::FMainOnShow()
{
    dialogs_.MessageBox(TMsgKind::Information,
        TextOfBytes("Welcome to public beta of VelkodarSetup." + setup_.LineBreak +
            "Please remember: this is beta software and maybe there are bugs and its unstable. "),
        { TMsgButton::Ok });

    setup_.WorkDir = GetCurrentDir();
    if (!setup_.WorkDir.empty() && setup_.WorkDir.back() == '/')
        setup_.WorkDir.pop_back();

    FillColorList();
    CBTextColor->setCurrentIndex(7);
    CBBackColor->setCurrentIndex(1);
    CBWarnColor->setCurrentIndex(12);
    CBInfoColor->setCurrentIndex(14);

    EdETime->setText(TextOfBytes(SetupTimeText(0)));
    EdEDate->setText(TextOfBytes(SetupDateText(0)));
    EdESemPath->setText(TextOfBytes(setup_.WorkDir + "/init"));
    EdEDenySemPath->setText(TextOfBytes(setup_.WorkDir + "/donotrun"));
    EdEDoNotRunFrom->setText(TextOfBytes(SetupTimeText(0)));
    EdEDoNotRunUntil->setText(TextOfBytes(SetupTimeText(0)));

    if (FindCfgFile(setup_.CfgFileName)) {
        LoadConfig();
    } else {
        setup_.CfgFileName = setup_.WorkDir + "/velkodar.cfg";
        const TMsgButton answer = dialogs_.MessageBox(TMsgKind::Warning,
            TextOfBytes("cannot find velkodar.cfg in current dir or the /etc!" + setup_.LineBreak +
                "Should I create a new ini in current dir?"),
            { TMsgButton::Yes, TMsgButton::Cancel });
        if (answer != TMsgButton::Yes) {
            close();
            return;
        }
        // A failed creation is shown and start-up goes on, so the window still comes up whole.
        RunHandler(dialogs_, [this] { SaveConfig(); });
    }

    TBN->setCurrentIndex(0);
    setWindowTitle(TextOfBytes(setup_.TitleText + " version " + setup_.VersionText));
    LConfigFile->setText(TextOfBytes(setup_.CfgFileName));
    MoveFrame(setup_.MainLeft, setup_.MainTop);
    activateWindow();
}

void TFMain::FMainOnClose()
{
    EndSetup(setup_);
}

void TFMain::FMainOnHide()
{
    WritePosition(setup_, x(), y());
}

void EndSetup(TSetup& setup)
{
    setup.ColorList.clear();
    ProcessExit(0);
}

void TFMain::ShowMessageText(const std::string& text)
{
    dialogs_.ShowMessage(TextOfBytes(text));
}

void TFMain::FillColorList()
{
    QStringList names;
    for (const std::string& name : setup_.ColorList)
        names << TextOfBytes(name);
    for (QComboBox* combo : { CBTextColor, CBWarnColor, CBInfoColor }) {
        combo->clear();
        combo->addItems(names);
    }
    CBBackColor->clear();
    CBBackColor->addItems(names.mid(0, BackColorCount));
}

TMainControls TFMain::ReadControls() const
{
    TMainControls c = controls_;
    c.ChBCheckConfig = ChBCheckConfig->isChecked();
    c.ChbSignTime = ChbSignTime->isChecked();
    c.EdSignTime = BytesOfText(EdSignTime->text());
    c.CBEditor = BytesOfText(CBEditor->currentText());
    c.CBTextColor = ColorFromCombo(CBTextColor->currentIndex(), c.CBTextColor);
    c.CBInfoColor = ColorFromCombo(CBInfoColor->currentIndex(), c.CBInfoColor);
    c.CBWarnColor = ColorFromCombo(CBWarnColor->currentIndex(), c.CBWarnColor);
    c.CBBackColor = ColorFromCombo(CBBackColor->currentIndex(), c.CBBackColor);
    c.ChBSpecScreen = ChBSpecScreen->isChecked();
    c.RBScreenS = RBScreenS->isChecked();
    c.RBScreenL = RBScreenL->isChecked();
    c.EdCfgReadSem = BytesOfText(EdCfgReadSem->text());
    c.EdEndSem = BytesOfText(EdEndSem->text());
    c.EdLogPath = BytesOfText(EdLogPath->text());
    c.EdPIDPath = BytesOfText(EdPIDPath->text());
    c.EdMissPath = BytesOfText(EdMissPath->text());
    c.EdShutdownKillListFile = BytesOfText(EdShutdownKillListFile->text());
    c.ChBShutdown = ChBShutdown->isChecked();
    c.EdKillPrg = BytesOfText(EdKillPrg->text());
    c.EdKillPrgParam = BytesOfText(EdKillPrgParam->text());
    c.EdShutdownPrg = BytesOfText(EdShutdownPrg->text());
    c.LBKill.clear();
    for (int i = 0; i < LBKill->count(); ++i)
        c.LBKill.push_back(BytesOfText(LBKill->item(i)->text()));
    c.EdEmailTo = BytesOfText(EdEmailTo->text());
    c.EdEmailFrom = BytesOfText(EdEmailFrom->text());
    c.EdEmailPrg = BytesOfText(EdEmailPrg->text());
    c.EdEmailPrgParam = BytesOfText(EdEmailPrgParam->text());
    c.ChBEmailOnEnd = ChBEmailOnEnd->isChecked();
    c.ChBEmailOnStart = ChBEmailOnStart->isChecked();
    c.CHBEmailOnTrap = CHBEmailOnTrap->isChecked();
    c.ChBEmailLog = ChBEmailLog->isChecked();
    c.CBEName.clear();
    for (int i = 0; i < CBEName->count(); ++i)
        c.CBEName.push_back(BytesOfText(CBEName->itemText(i)));
    c.CBENameIndex = CBEName->currentIndex();
    return c;
}

void TFMain::WriteControls(const TMainControls& c)
{
    controls_ = c;
    ChBCheckConfig->setChecked(c.ChBCheckConfig);
    ChbSignTime->setChecked(c.ChbSignTime);
    EdSignTime->setText(TextOfBytes(c.EdSignTime));
    CBEditor->setEditText(TextOfBytes(c.CBEditor));
    SelectColor(CBTextColor, c.CBTextColor);
    SelectColor(CBInfoColor, c.CBInfoColor);
    SelectColor(CBWarnColor, c.CBWarnColor);
    SelectColor(CBBackColor, c.CBBackColor);
    ChBSpecScreen->setChecked(c.ChBSpecScreen);
    SetRadioChecked(RBScreenS, c.RBScreenS);
    SetRadioChecked(RBScreenL, c.RBScreenL);
    EdCfgReadSem->setText(TextOfBytes(c.EdCfgReadSem));
    EdEndSem->setText(TextOfBytes(c.EdEndSem));
    EdLogPath->setText(TextOfBytes(c.EdLogPath));
    EdPIDPath->setText(TextOfBytes(c.EdPIDPath));
    EdMissPath->setText(TextOfBytes(c.EdMissPath));
    EdShutdownKillListFile->setText(TextOfBytes(c.EdShutdownKillListFile));
    ChBShutdown->setChecked(c.ChBShutdown);
    EdKillPrg->setText(TextOfBytes(c.EdKillPrg));
    EdKillPrgParam->setText(TextOfBytes(c.EdKillPrgParam));
    EdShutdownPrg->setText(TextOfBytes(c.EdShutdownPrg));
    LBKill->clear();
    for (const std::string& name : c.LBKill)
        LBKill->addItem(TextOfBytes(name));
    EdEmailTo->setText(TextOfBytes(c.EdEmailTo));
    EdEmailFrom->setText(TextOfBytes(c.EdEmailFrom));
    EdEmailPrg->setText(TextOfBytes(c.EdEmailPrg));
    EdEmailPrgParam->setText(TextOfBytes(c.EdEmailPrgParam));
    ChBEmailOnEnd->setChecked(c.ChBEmailOnEnd);
    ChBEmailOnStart->setChecked(c.ChBEmailOnStart);
    CHBEmailOnTrap->setChecked(c.CHBEmailOnTrap);
    ChBEmailLog->setChecked(c.ChBEmailLog);
    // Filling the name combo must not run its change handler.
    const QSignalBlocker blocker(CBEName);
    CBEName->clear();
    for (const std::string& name : c.CBEName)
        CBEName->addItem(TextOfBytes(name));
    CBEName->setCurrentIndex(c.CBEName.empty() ? -1 : c.CBENameIndex);
    if (c.CBEName.empty())
        CBEName->clearEditText();
}

void TFMain::LoadConfig()
{
    // The load works on a record filled from the controls, so a field it leaves alone is written
    // back as it stood.
    TMainControls c = ReadControls();
    ::LoadConfig(setup_, c, [this](const std::string& text) { ShowMessageText(text); });
    WriteControls(c);
    // The rules follow WriteControls because they go by the new check states, and setChecked emits
    // no clicked signal that would apply them.
    ApplySignTimeRule();
    ApplySpecScreenRule();
    ApplyShutdownRule();
    // Comes after the name combo is filled. A current event of 0 or below is passed as 0, which
    // resets the event pages.
    ShowEvent(setup_.CurrentEvent > 0 ? setup_.CurrentEvent : 0);
}

// The record takes only the names and the selected index from the event pages, so edits to an
// event's other fields must have gone through StoreEvent before.
void TFMain::SaveConfig()
{
    ::SaveConfig(setup_, ReadControls(), [this](const std::string& text) { ShowMessageText(text); });
}
