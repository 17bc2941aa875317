// The main window: a notebook of five pages and the button bar. Each page builds its controls
// and binds its handlers in a file of its own (umain_*.cpp); this unit holds the window's life
// cycle and the copy between the controls and the configuration record.
#pragma once

#include "uconfig.h"
#include "ucontrols.h"
#include "udef.h"
#include "udialogs.h"
#include "uevent.h"

#include <QWidget>

#include <cstdint>

class QDragMoveEvent;
class QFileDialog;
class QTabWidget;
class TFDateTimeList;
class TFNote;
class TFEntry;

// The program's forms, in the order of creation.
struct TForms {
    TFDateTimeList* FDateTimeList = nullptr;
    class TFMain* FMain = nullptr;
    TFNote* FNote = nullptr;
    TFEntry* FEntry = nullptr;
};

class TFMain : public QWidget {
public:
    TFMain(TSetup& setup, TDialogs& dialogs);

    TDialogs& Dialogs() { return dialogs_; }
    TSetup& Setup() { return setup_; }
    // The other forms, known once all are created.
    void SetForms(const TForms& forms) { forms_ = forms; }

    // Life cycle.
    void FMainOnSetupShow();
    void FMainOnShow();
    void FMainOnClose();
    void FMainOnHide();

    // Configuration: controls to record and back, and the load and save around them.
    TMainControls ReadControls() const;
    void WriteControls(const TMainControls& controls);
    void LoadConfig();
    void SaveConfig();
    // Fills the four colour combos from ColorList.
    void FillColorList();

    // Page "General settings"
    void BChangeConfigFileOnClick();
    void ChbSignTimeOnClick();
    void ChBSpecScreenOnClick();
    // Page "Paths / Shutdown"
    void ChBShutdownOnClick();
    void BKillAddOnClick();
    void BKillDeleteOnClick();
    // Page "EMail"
    void BFindEmailPrgOnClick();
    // Page "Events base"
    void CBENameOnChange();
    bool EdEProgramOnCanDrag();
    void EdEProgramOnDragOver(QDragMoveEvent* event);
    void BEProgramOnClick();
    void BENewOnClick();
    void BEDeleteOnClick();
    void BEDefaultsOnClick();
    void BMakeNoteOnClick();
    void EdETimeOnExit();
    void EdEDateOnExit();
    void ChBERunDailyOnClick();
    void BEDateTimeListOnClick();
    void RGETypeOnClick();
    void Button1OnClick();
    // Shows event n on the event pages; n 0 (no event) resets them.
    void ShowEvent(int n);
    // Copies the event pages into event n (the shown one) and the name combo's text into its
    // selected entry; nothing without a selected entry or without event n.
    void StoreEvent(int n);
    // Puts the default settings into the event pages; no record changes.
    void SetEventDefaults();
    // Page "Events advanced"
    void ChBESemPathOnClick();
    void EdESemPathOnExit();
    void BESemPathOnClick();
    void ChBESemDelayOnClick();
    void ChBERunOnSemOnlyOnClick();
    void RGERunEveryXOnClick();
    void EdXMinuteOnChange();
    void EdXHourOnChange();
    void EdXDayOnChange();
    void EdXMonthOnChange();
    void ChBEDenySemPathOnClick();
    void BEDenySemPathOnClick();
    void ChBEDoNotRunOnClick();
    void EdEDoNotRunFromOnExit();
    void EdEDoNotRunUntilOnExit();
    // Button bar
    void BPrevOnClick();
    void BNextOnClick();
    void BSaveOnClick();
    void BLoadOnClick();
    void BQuitOnClick();

    // Controls, by the names the handlers use.
    QTabWidget* TBN;
    QFrame* Panel1;
    QFileDialog* OpenDialog;
    // General settings
    QLabel *Label24, *LConfigFile;
    QPushButton* BChangeConfigFile;
    QGroupBox* GroupBox3;
    QCheckBox *ChBCheckConfig, *ChbSignTime;
    QLineEdit* EdSignTime;
    QLabel* Label12;
    QComboBox* CBEditor;
    QLabel *Label22, *Label23;
    QGroupBox* GroupBox2;
    QLabel *Label2, *Label3, *Label4, *Label5;
    QComboBox *CBTextColor, *CBBackColor, *CBWarnColor, *CBInfoColor;
    QGroupBox* GroupBox13;
    QCheckBox* ChBSpecScreen;
    QRadioButton *RBScreenS, *RBScreenL;
    // Paths / Shutdown
    QGroupBox* GroupBox4;
    QLabel *Label7, *Label8;
    QLineEdit *EdCfgReadSem, *EdEndSem;
    QGroupBox* GroupBox5;
    QLabel *Label11, *Label9, *Label10, *Label30, *Label31;
    QLineEdit *EdLogPath, *EdPIDPath, *EdMissPath, *EdShutdownKillListFile;
    QGroupBox* GroupBox15;
    QCheckBox* ChBShutdown;
    QLabel *LKillPrg, *LKillPrgParam, *LShutdownPrg, *LKillList;
    QLineEdit *EdKillPrg, *EdKillPrgParam, *EdShutdownPrg;
    QListWidget* LBKill;
    QPushButton *BKillAdd, *BKillDelete;
    // EMail
    QGroupBox* GroupBox6;
    QLabel *Label13, *Label14;
    QLineEdit *EdEmailTo, *EdEmailFrom;
    QGroupBox* GroupBox7;
    QCheckBox *ChBEmailOnEnd, *ChBEmailOnStart, *CHBEmailOnTrap, *ChBEmailLog;
    QLabel *Label19, *Label20, *Label21;
    QLineEdit *EdEmailPrg, *EdEmailPrgParam;
    QPushButton* BFindEmailPrg;
    // Events base
    QGroupBox* GroupBox11;
    QLabel *Label15, *Label16, *Label17;
    QComboBox* CBEName;
    QLineEdit *EdEProgram, *EdEParams;
    QPushButton *BEProgram, *BENew, *BEDelete, *BEDefaults, *BMakeNote;
    QGroupBox* GroupBox10;
    QLabel *LETime, *LEDate, *Image1;
    QLineEdit *EdETime, *EdEDate;
    QCheckBox *ChBERunDaily, *ChBEMo, *ChBETu, *ChBEWe, *ChBETh, *ChBEFr, *ChBESa, *ChBESu;
    QPushButton* BEDateTimeList;
    TRadioGroup* RGEType;
    QPushButton* Button1;
    // Events advanced
    QGroupBox* GroupBox9;
    QCheckBox *ChBESemPath, *ChBEDelSemAfterStart, *ChBESemDelay, *ChBERunOnSemOnly, *ChBERunMinimized,
        *ChBERunMonUltimo, *ChBERunAtStartup, *ChBERunAtEnd;
    QLineEdit *EdESemPath, *EdESemDelay;
    QPushButton* BESemPath;
    QLabel* LESemDelay;
    TRadioGroup* RGERunEveryX;
    QLineEdit *EdXMinute, *EdXHour, *EdXDay, *EdXMonth;
    QGroupBox* GroupBox8;
    QCheckBox *ChBEDenySemPath, *ChBEDoNotRun;
    QLineEdit *EdEDenySemPath, *EdEDoNotRunFrom, *EdEDoNotRunUntil;
    QPushButton* BEDenySemPath;
    QLabel* LEDoNotRunUntil;
    QGroupBox* GroupBox12;
    QCheckBox *ChBEWriteLog, *ChBERelated, *ChBEUnmissable;
    // Button bar
    QToolButton *BPrev, *BNext, *BSave, *BLoad, *BQuit;

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Each builds one notebook page (or the bar) and binds its handlers.
    QWidget* BuildGeneralPage();
    QWidget* BuildPathsPage();
    QWidget* BuildEmailPage();
    QWidget* BuildEventsBasePage();
    QWidget* BuildEventsAdvancedPage();
    void BuildButtonBar();
    void ShowMessageText(const std::string& text);
    // Puts the window's frame (title bar included) at the position.
    void MoveFrame(int left, int top);
    // The enabling rules of the three check boxes, applied by their clicks and by a load.
    void ApplySignTimeRule();
    void ApplySpecScreenRule();
    void ApplyShutdownRule();
    // Event pages: controls to record and back (each box's click rule applied after it); the
    // state of no event shown; an interval field's change rule; an exit check's failure; a Find
    // button's dialog.
    TEventControls ReadEventControls() const;
    void WriteEventControls(const TEventControls& controls);
    void ShowNoEvent();
    void PutIntervalText(QLineEdit* field, const QString& text);
    void IntervalRule(QLineEdit* field, int item);
    void InvalidTimeExit(QLineEdit* field, const std::string& example, const std::string& putBack);
    void FindFile(QLineEdit* field, bool existingOnly);

    TSetup& setup_;
    TDialogs& dialogs_;
    TForms forms_;
    // The record as last copied into the controls: keeps what no control can show.
    TMainControls controls_;
    bool setUpDone_ = false;
    bool shownOnce_ = false;
};

// Empties the colour list, then exits at once with code 0.
[[noreturn]] void EndSetup(TSetup& setup);
