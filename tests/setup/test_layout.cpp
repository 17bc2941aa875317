// The live forms against the window layout: every named control's class, rectangle, caption,
// state and tab position, taken from a dump of the real program right after start-up.
#include "support_vkdsetup.h"

#include <QJsonArray>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// One control as the dump must report it. The tests below run the real program once each, read its
// dump into a map and compare it with these tables in both directions: a row without a control
// fails, and so does a named control without a row. Adding, renaming or moving a control in a form
// therefore needs a change here as well.
struct TControlRow {
    // Form and Name are joined to the key "Form.Name". Names repeat between forms, as GroupBox3
    // does in FMain and FNote, but within one form a name must stand once.
    const char* Form;
    const char* Name;
    const char* Class;
    // The position counts from the container that holds the control, not from the form: LBList
    // stands at 8, 20 inside a group box that itself starts at y 85. Moving a group box changes
    // its own row and leaves the rows of its contents alone.
    struct {
        int X, Y, W, H;
    } Rect;
    // Captions keep the "&" that marks the shortcut key. A combo box gives the text it shows, such
    // as "LightGray", and the notebook the caption of its current page, so a changed start value
    // shows up here too.
    const char* Text; // "$WORK" stands for the working directory
    // A field that depends on a tick starts disabled with it: ChbSignTime is unticked at start-up,
    // so EdSignTime is false here.
    bool Enabled;
    // This does not depend on the form being open. The controls of FNote are listed as visible
    // although kForms has the form itself hidden, while MeNote is not, since EdNote stands in its
    // place for the short note.
    bool Visible; // visible to its form: the notebook shows page 0
    // Stays false for controls that cannot be ticked, such as labels and fields, so all rows have
    // the same shape.
    bool Checked;
    // The count starts at 0 in each form and runs on through all notebook pages, in FMain from 0
    // to 85. A new field in the middle therefore moves the number of every later one. Labels,
    // plain group boxes and the panel have -1, but the radio groups RGEType and RGERunEveryX take
    // a place of their own.
    int Tab; // position in the form's tab order, -1 for none
};

// In the order of the dump: a form's controls as its containers hold them.
const TControlRow kLayout[] = {
    { "FDateTimeList", "BOk", "QPushButton", { 4, 232, 85, 30 }, "&Ok", true, true, false, 0 },
    { "FDateTimeList", "BCancel", "QPushButton", { 96, 232, 85, 30 }, "&Cancel", true, true, false, 1 },
    { "FDateTimeList", "GroupBox1", "QGroupBox", { 4, 2, 381, 80 }, "New entry", true, true, false, -1 },
    { "FDateTimeList", "Label3", "QLabel", { 8, 20, 365, 16 }, "add a new time and date (not one alone) to the list",
        true, true, false, -1 },
    { "FDateTimeList", "Label1", "QLabel", { 8, 48, 34, 16 }, "Time", true, true, false, -1 },
    { "FDateTimeList", "EdTime", "QLineEdit", { 42, 44, 97, 23 }, "", true, true, false, 2 },
    { "FDateTimeList", "Label2", "QLabel", { 146, 48, 34, 16 }, "Date", true, true, false, -1 },
    { "FDateTimeList", "EdDate", "QLineEdit", { 180, 44, 97, 23 }, "", true, true, false, 3 },
    { "FDateTimeList", "BAdd", "QPushButton", { 288, 42, 85, 27 }, "&Add", true, true, false, 4 },
    { "FDateTimeList", "GroupBox2", "QGroupBox", { 4, 85, 381, 137 }, "Current list", true, true, false, -1 },
    { "FDateTimeList", "LBList", "QListWidget", { 8, 20, 273, 108 }, "", true, true, false, 5 },
    { "FDateTimeList", "BDelete", "QPushButton", { 288, 20, 85, 29 }, "&Delete", true, true, false, 6 },
    { "FMain", "TBN", "QTabWidget", { 0, 0, 565, 414 }, "General settings", true, true, false, 0 },
    { "FMain", "Label24", "QLabel", { 9, 8, 110, 17 }, "Using config file:", true, true, false, -1 },
    { "FMain", "LConfigFile", "QLabel", { 124, 8, 317, 17 }, "$WORK/velkodar.cfg", true, true, false, -1 },
    { "FMain", "BChangeConfigFile", "QPushButton", { 453, 4, 57, 25 }, "&Change", true, true, false, 1 },
    { "FMain", "GroupBox3", "QGroupBox", { 281, 44, 225, 104 }, "Misc", true, true, false, -1 },
    { "FMain", "ChBCheckConfig", "QCheckBox", { 10, 20, 150, 20 }, "Check Config", true, true, true, 2 },
    { "FMain", "ChbSignTime", "QCheckBox", { 10, 45, 100, 20 }, "SignTime", true, true, false, 3 },
    { "FMain", "EdSignTime", "QLineEdit", { 112, 44, 29, 22 }, "0", false, true, false, 4 },
    { "FMain", "Label12", "QLabel", { 10, 75, 50, 17 }, "Editor", true, true, false, -1 },
    { "FMain", "CBEditor", "QComboBox", { 56, 71, 161, 24 }, "", true, true, false, 5 },
    { "FMain", "Label22", "QLabel", { 9, 156, 265, 17 }, "Colours for the Velkodar program", true, true, false, -1 },
    { "FMain", "Label23", "QLabel", { 281, 156, 240, 17 }, "force Velkodar to use a screen mode", true, true, false,
        -1 },
    { "FMain", "GroupBox2", "QGroupBox", { 9, 176, 265, 136 }, "Colours", true, true, false, -1 },
    { "FMain", "Label2", "QLabel", { 10, 24, 80, 17 }, "TextColor", true, true, false, -1 },
    { "FMain", "CBTextColor", "QComboBox", { 100, 20, 153, 24 }, "LightGray", true, true, false, 6 },
    { "FMain", "Label3", "QLabel", { 10, 52, 80, 17 }, "BackColor", true, true, false, -1 },
    { "FMain", "CBBackColor", "QComboBox", { 100, 48, 153, 24 }, "Blue", true, true, false, 7 },
    { "FMain", "Label4", "QLabel", { 10, 80, 80, 17 }, "WarnColor", true, true, false, -1 },
    { "FMain", "CBWarnColor", "QComboBox", { 100, 76, 153, 24 }, "LightRed", true, true, false, 8 },
    { "FMain", "Label5", "QLabel", { 10, 108, 80, 17 }, "InfoColor", true, true, false, -1 },
    { "FMain", "CBInfoColor", "QComboBox", { 100, 104, 153, 24 }, "Yellow", true, true, false, 9 },
    { "FMain", "GroupBox13", "QGroupBox", { 281, 176, 225, 136 }, "Special Screen mode", true, true, false, -1 },
    { "FMain", "ChBSpecScreen", "QCheckBox", { 10, 24, 200, 20 }, "Special Screen Mode", true, true, false, 10 },
    { "FMain", "RBScreenS", "QRadioButton", { 30, 52, 180, 20 }, "small (25 lines)", true, true, false, 11 },
    { "FMain", "RBScreenL", "QRadioButton", { 30, 78, 180, 20 }, "large (50 lines", true, true, false, 12 },
    { "FMain", "GroupBox4", "QGroupBox", { 9, 4, 517, 52 }, "Semaphores", true, false, false, -1 },
    { "FMain", "Label7", "QLabel", { 10, 24, 76, 17 }, "ReadConfig", true, false, false, -1 },
    { "FMain", "EdCfgReadSem", "QLineEdit", { 88, 20, 165, 23 }, "", true, false, false, 13 },
    { "FMain", "Label8", "QLabel", { 272, 24, 64, 17 }, "EndSem", true, false, false, -1 },
    { "FMain", "EdEndSem", "QLineEdit", { 340, 20, 165, 23 }, "", true, false, false, 14 },
    { "FMain", "GroupBox5", "QGroupBox", { 9, 60, 517, 116 }, "Paths / Files", true, false, false, -1 },
    { "FMain", "Label11", "QLabel", { 10, 24, 66, 17 }, "LogPath", true, false, false, -1 },
    { "FMain", "EdLogPath", "QLineEdit", { 78, 20, 185, 23 }, "", true, false, false, 15 },
    { "FMain", "Label9", "QLabel", { 10, 54, 66, 17 }, "PIDPath", true, false, false, -1 },
    { "FMain", "EdPIDPath", "QLineEdit", { 78, 50, 185, 23 }, "", true, false, false, 16 },
    { "FMain", "Label10", "QLabel", { 10, 84, 66, 17 }, "MissPath", true, false, false, -1 },
    { "FMain", "EdMissPath", "QLineEdit", { 78, 80, 185, 23 }, "", true, false, false, 17 },
    { "FMain", "Label30", "QLabel", { 274, 24, 46, 17 }, "killfile", true, false, false, -1 },
    { "FMain", "EdShutdownKillListFile", "QLineEdit", { 322, 20, 185, 23 }, "kill", true, false, false, 18 },
    { "FMain", "Label31", "QLabel", { 322, 48, 185, 17 }, "(for the shutdown feature)", true, false, false, -1 },
    { "FMain", "GroupBox15", "QGroupBox", { 9, 183, 517, 137 },
        "Shutdown (shutdown computer when velkodar ends) be CAREFUL with this feature", true, false, false, -1 },
    { "FMain", "ChBShutdown", "QCheckBox", { 10, 22, 150, 20 }, "do a shutdown", true, false, false, 19 },
    { "FMain", "LKillPrg", "QLabel", { 10, 52, 116, 17 }, "kill program", true, false, false, -1 },
    { "FMain", "EdKillPrg", "QLineEdit", { 128, 48, 121, 23 }, "", true, false, false, 20 },
    { "FMain", "LKillPrgParam", "QLabel", { 10, 80, 116, 17 }, "kill prg parameter", true, false, false, -1 },
    { "FMain", "EdKillPrgParam", "QLineEdit", { 128, 76, 121, 23 }, "", true, false, false, 21 },
    { "FMain", "LShutdownPrg", "QLabel", { 10, 108, 116, 17 }, "shutdown program", true, false, false, -1 },
    { "FMain", "EdShutdownPrg", "QLineEdit", { 128, 104, 121, 23 }, "", true, false, false, 22 },
    { "FMain", "LKillList", "QLabel", { 262, 20, 200, 17 }, "programs to kill at shutdown", true, false, false, -1 },
    { "FMain", "LBKill", "QListWidget", { 262, 40, 161, 79 }, "", true, false, false, 23 },
    { "FMain", "BKillAdd", "QPushButton", { 432, 40, 75, 25 }, "&Add", true, false, false, 24 },
    { "FMain", "BKillDelete", "QPushButton", { 432, 94, 75, 25 }, "&Delete", true, false, false, 25 },
    { "FMain", "GroupBox6", "QGroupBox", { 9, 8, 509, 88 }, "User Information", true, false, false, -1 },
    { "FMain", "Label13", "QLabel", { 10, 26, 78, 17 }, "email to", true, false, false, -1 },
    { "FMain", "EdEmailTo", "QLineEdit", { 88, 22, 413, 23 }, "", true, false, false, 26 },
    { "FMain", "Label14", "QLabel", { 10, 56, 78, 17 }, "email from", true, false, false, -1 },
    { "FMain", "EdEmailFrom", "QLineEdit", { 88, 52, 413, 23 }, "", true, false, false, 27 },
    { "FMain", "GroupBox7", "QGroupBox", { 9, 100, 509, 132 }, "Email", true, false, false, -1 },
    { "FMain", "ChBEmailOnEnd", "QCheckBox", { 10, 22, 92, 20 }, "on end", true, false, false, 28 },
    { "FMain", "ChBEmailOnStart", "QCheckBox", { 10, 48, 92, 20 }, "on start", true, false, false, 29 },
    { "FMain", "CHBEmailOnTrap", "QCheckBox", { 10, 74, 92, 20 }, "on trap", true, false, false, 30 },
    { "FMain", "ChBEmailLog", "QCheckBox", { 10, 100, 92, 20 }, "logfile", true, false, false, 31 },
    { "FMain", "Label19", "QLabel", { 104, 26, 90, 17 }, "email program", true, false, false, -1 },
    { "FMain", "EdEmailPrg", "QLineEdit", { 194, 22, 249, 23 }, "sendomat.exe", true, false, false, 32 },
    { "FMain", "BFindEmailPrg", "QPushButton", { 446, 21, 57, 25 }, "&Find", true, false, false, 33 },
    { "FMain", "Label20", "QLabel", { 104, 56, 90, 17 }, "parameter", true, false, false, -1 },
    { "FMain", "EdEmailPrgParam", "QLineEdit", { 194, 52, 249, 23 }, "-h -f$FILE", true, false, false, 34 },
    { "FMain", "Label21", "QLabel", { 194, 80, 300, 17 }, "(use $FILE as replacement for file to send)", true, false,
        false, -1 },
    { "FMain", "GroupBox11", "QGroupBox", { 5, 4, 517, 100 }, "General", true, false, false, -1 },
    { "FMain", "Label15", "QLabel", { 8, 23, 78, 17 }, "Event name", true, false, false, -1 },
    { "FMain", "CBEName", "QComboBox", { 88, 19, 221, 24 }, "", true, false, false, 35 },
    { "FMain", "Label16", "QLabel", { 8, 50, 78, 17 }, "Program", true, false, false, -1 },
    { "FMain", "EdEProgram", "QLineEdit", { 88, 46, 221, 23 }, "", true, false, false, 36 },
    { "FMain", "BEProgram", "QPushButton", { 312, 45, 57, 25 }, "&Find...", true, false, false, 37 },
    { "FMain", "Label17", "QLabel", { 8, 76, 78, 17 }, "Parameters", true, false, false, -1 },
    { "FMain", "EdEParams", "QLineEdit", { 88, 72, 221, 23 }, "", true, false, false, 38 },
    { "FMain", "BENew", "QPushButton", { 314, 17, 57, 26 }, "&New", true, false, false, 39 },
    { "FMain", "BEDelete", "QPushButton", { 374, 17, 57, 26 }, "&Delete", true, false, false, 40 },
    { "FMain", "BEDefaults", "QPushButton", { 434, 17, 57, 26 }, "&Defaults", true, false, false, 41 },
    { "FMain", "BMakeNote", "QPushButton", { 374, 47, 121, 48 }, "&make note", true, false, false, 42 },
    { "FMain", "GroupBox10", "QGroupBox", { 5, 108, 217, 216 }, "Event start", true, false, false, -1 },
    { "FMain", "LETime", "QLabel", { 8, 24, 40, 17 }, "Time", true, false, false, -1 },
    { "FMain", "EdETime", "QLineEdit", { 50, 20, 97, 23 }, "00:00:00", true, false, false, 43 },
    { "FMain", "LEDate", "QLabel", { 8, 50, 40, 17 }, "Date", true, false, false, -1 },
    { "FMain", "EdEDate", "QLineEdit", { 50, 46, 97, 23 }, "12/31/0000", true, false, false, 44 },
    { "FMain", "ChBERunDaily", "QCheckBox", { 8, 102, 150, 20 }, "run every day", true, false, false, 45 },
    { "FMain", "ChBEMo", "QCheckBox", { 8, 126, 100, 20 }, "Monday", true, false, true, 46 },
    { "FMain", "ChBETu", "QCheckBox", { 8, 148, 100, 20 }, "Tuesday", true, false, true, 47 },
    { "FMain", "ChBEWe", "QCheckBox", { 8, 170, 100, 20 }, "Wednesday", true, false, true, 48 },
    { "FMain", "ChBETh", "QCheckBox", { 110, 126, 100, 20 }, "Thursday", true, false, true, 49 },
    { "FMain", "ChBEFr", "QCheckBox", { 110, 148, 100, 20 }, "Friday", true, false, true, 50 },
    { "FMain", "ChBESa", "QCheckBox", { 110, 170, 100, 20 }, "Saturday", true, false, true, 51 },
    { "FMain", "ChBESu", "QCheckBox", { 110, 192, 100, 20 }, "Sunday", true, false, true, 52 },
    { "FMain", "BEDateTimeList", "QPushButton", { 50, 72, 97, 26 }, "list...", true, false, false, 53 },
    { "FMain", "Image1", "QLabel", { 158, 20, 47, 46 }, "", true, false, false, -1 },
    { "FMain", "RGEType", "QGroupBox", { 225, 108, 129, 216 }, "Type", true, false, false, 54 },
    { "FMain", "Button1", "QPushButton", { 362, 292, 165, 30 }, "more about wps objects", true, false, false, 55 },
    { "FMain", "GroupBox9", "QGroupBox", { 5, 4, 505, 192 }, "Starting options", true, false, false, -1 },
    { "FMain", "ChBESemPath", "QCheckBox", { 6, 20, 126, 20 }, "Start semaphore", true, false, false, 56 },
    { "FMain", "EdESemPath", "QLineEdit", { 132, 19, 173, 22 }, "$WORK/init", false, false, false, 57 },
    { "FMain", "BESemPath", "QPushButton", { 307, 18, 57, 25 }, "&Find...", false, false, false, 58 },
    { "FMain", "ChBEDelSemAfterStart", "QCheckBox", { 368, 20, 134, 20 }, "delete after start", true, false, false,
        59 },
    { "FMain", "ChBESemDelay", "QCheckBox", { 8, 46, 110, 20 }, "Sem delay", true, false, false, 60 },
    { "FMain", "EdESemDelay", "QLineEdit", { 128, 45, 37, 22 }, "0", false, false, false, 61 },
    { "FMain", "LESemDelay", "QLabel", { 170, 48, 60, 17 }, "minutes", false, false, false, -1 },
    { "FMain", "ChBERunOnSemOnly", "QCheckBox", { 8, 70, 334, 20 }, "run on semaphore only (disables all dates/times)",
        true, false, false, 62 },
    { "FMain", "ChBERunMinimized", "QCheckBox", { 8, 94, 300, 20 }, "run minimized", true, false, false, 63 },
    { "FMain", "ChBERunMonUltimo", "QCheckBox", { 8, 118, 300, 20 }, "run at month's ultimo", true, false, false, 64 },
    { "FMain", "ChBERunAtStartup", "QCheckBox", { 8, 142, 300, 20 }, "run at startup", true, false, false, 65 },
    { "FMain", "ChBERunAtEnd", "QCheckBox", { 8, 166, 300, 20 }, "run at end", true, false, false, 66 },
    { "FMain", "RGERunEveryX", "QGroupBox", { 344, 38, 153, 149 }, "Run every X", true, false, false, 67 },
    { "FMain", "EdXMinute", "QLineEdit", { 90, 45, 53, 22 }, "0", true, false, false, 68 },
    { "FMain", "EdXHour", "QLineEdit", { 90, 71, 53, 22 }, "0", true, false, false, 69 },
    { "FMain", "EdXDay", "QLineEdit", { 90, 97, 53, 22 }, "0", true, false, false, 70 },
    { "FMain", "EdXMonth", "QLineEdit", { 90, 123, 53, 22 }, "0", true, false, false, 71 },
    { "FMain", "GroupBox8", "QGroupBox", { 5, 200, 289, 108 }, "Do not run on", true, false, false, -1 },
    { "FMain", "ChBEDenySemPath", "QCheckBox", { 6, 20, 74, 20 }, "this file", true, false, false, 72 },
    { "FMain", "EdEDenySemPath", "QLineEdit", { 80, 19, 145, 23 }, "$WORK/donotrun", false, false, false, 73 },
    { "FMain", "BEDenySemPath", "QPushButton", { 228, 18, 57, 25 }, "&Find...", false, false, false, 74 },
    { "FMain", "ChBEDoNotRun", "QCheckBox", { 6, 48, 74, 20 }, "time", true, false, false, 75 },
    { "FMain", "EdEDoNotRunFrom", "QLineEdit", { 80, 47, 97, 23 }, "00:00:00", false, false, false, 76 },
    { "FMain", "LEDoNotRunUntil", "QLabel", { 40, 79, 38, 17 }, "until", false, false, false, -1 },
    { "FMain", "EdEDoNotRunUntil", "QLineEdit", { 80, 75, 97, 23 }, "00:00:00", false, false, false, 77 },
    { "FMain", "GroupBox12", "QGroupBox", { 301, 200, 209, 108 }, "Misc", true, false, false, -1 },
    { "FMain", "ChBEWriteLog", "QCheckBox", { 8, 22, 190, 20 }, "write to log", true, false, true, 78 },
    { "FMain", "ChBERelated", "QCheckBox", { 8, 48, 190, 20 }, "start related", true, false, true, 79 },
    { "FMain", "ChBEUnmissable", "QCheckBox", { 8, 74, 190, 20 }, "Unmissable", true, false, false, 80 },
    { "FMain", "Panel1", "QFrame", { 0, 415, 565, 48 }, "", true, true, false, -1 },
    { "FMain", "BPrev", "QToolButton", { 8, 7, 73, 33 }, "&-", true, true, false, 81 },
    { "FMain", "BNext", "QToolButton", { 84, 7, 69, 33 }, "&+", true, true, false, 82 },
    { "FMain", "BSave", "QToolButton", { 264, 7, 89, 33 }, "&Save", true, true, false, 83 },
    { "FMain", "BLoad", "QToolButton", { 364, 7, 89, 33 }, "&Load", true, true, false, 84 },
    { "FMain", "BQuit", "QToolButton", { 464, 7, 89, 33 }, "&Quit", true, true, false, 85 },
    { "FNote", "RGEType", "QGroupBox", { 4, 2, 105, 80 }, "type of note", true, true, false, 0 },
    { "FNote", "GroupBox3", "QGroupBox", { 116, 2, 265, 80 }, "Beep", true, true, false, -1 },
    { "FNote", "RBBeep0", "QRadioButton", { 8, 22, 80, 20 }, "&0 none", true, true, false, 1 },
    { "FNote", "RBBeep1", "QRadioButton", { 90, 22, 84, 20 }, "&1 normal", true, true, false, 2 },
    { "FNote", "RBBeep2", "QRadioButton", { 90, 50, 84, 20 }, "&2 harder", true, true, false, 3 },
    { "FNote", "RBBeep3", "QRadioButton", { 176, 22, 86, 20 }, "&3 very hard", true, true, false, 4 },
    { "FNote", "RBBeep4", "QRadioButton", { 176, 50, 86, 20 }, "&4 extrem", true, true, false, 5 },
    { "FNote", "GroupBox1", "QGroupBox", { 4, 90, 377, 136 }, "Note", true, true, false, -1 },
    { "FNote", "EdNote", "QLineEdit", { 12, 20, 353, 23 }, "", true, true, false, 6 },
    { "FNote", "MeNote", "QPlainTextEdit", { 12, 20, 353, 108 }, "", true, false, false, 7 },
    { "FNote", "BOK", "QPushButton", { 4, 234, 85, 28 }, "&OK", true, true, false, 8 },
    { "FNote", "BCancel", "QPushButton", { 96, 234, 85, 28 }, "&Cancel", true, true, false, 9 },
    { "FEntry", "Label1", "QLabel", { 100, 24, 180, 20 }, "Velkodar Setup Tool", true, true, false, -1 },
    { "FEntry", "BOk", "QPushButton", { 147, 220, 85, 30 }, "BOk", true, true, false, 0 },
};

// A form's own entry in the dump, found under the bare form name without a dot.
struct TFormRow {
    const char* Form;
    const char* Title;
    // The size inside the window frame. For FMain it fits the panel at the bottom: the panel
    // starts at 415 and is 48 high, which gives 463, and both are 565 wide.
    int W, H;
    bool Visible;
};

// Just the main form is open when the dump is taken; the other three are in the dump although they
// are hidden, so their layout can be checked without opening them.
const TFormRow kForms[] = {
    { "FDateTimeList", "DateTime list", 392, 270, false },
    { "FMain", "Velkodar Setup version 1.0beta3", 565, 463, true },
    { "FNote", "make a note!", 392, 270, false },
    { "FEntry", "FEntry", 379, 264, false },
};

// Turns the "items" array of a control into plain strings, in the order shown. A control without
// that value gives an empty vector and no error, because a missing JSON value converts to an empty
// array. An empty result alone thus does not prove that the control was dumped; the index check in
// the caller does that for the empty lists.
std::vector<std::string> Items(const QJsonObject& control)
{
    std::vector<std::string> items;
    for (const QJsonValue& item : control["items"].toArray())
        items.push_back(item.toString().toStdString());
    return items;
}

// Runs the real program and keeps what it dumped. SetUp runs before each test, so every test has
// its own run and its own map, and nothing a test does to the map reaches another one.
class Layout : public SetupProgram {
protected:
    void SetUp() override
    {
        // The base class prepares first, before the program is started and a path for the dump is
        // asked for.
        SetupProgram::SetUp();
        // The first list answers the dialogs, the second holds the commands for the form. The dump
        // has to come before the close, as the controls are read from the live forms.
        const TSetupRun run = Run({ "Ok", "Yes" }, { "dump " + Out("dump"), "close" });
        // A fatal failure in SetUp keeps the test body from running, so a program that did not end
        // well is reported once with its error output and not as a long row of wrong controls.
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
        dump_ = ReadDump(Out("dump"));
    }
    // Controls are stored under "Form.Name", forms under their own name. Reading with [] adds an
    // empty object for a key that is missing, so a test that has to notice a missing key must look
    // for it first or compare a value that an empty object cannot give.
    std::map<std::string, QJsonObject> dump_;
};

// Walks the table, comparing each row with its control, and collects the keys on the way. At the
// end the collected keys are compared with those of the dump, which finds controls that no row
// describes.
TEST_F(Layout, EveryControlStandsAsDesigned)
{
    std::vector<std::string> expected;
    for (const TControlRow& row : kLayout) {
        const std::string key = std::string(row.Form) + "." + row.Name;
        expected.push_back(key);
        SCOPED_TRACE(key);
        // Must come before the [] below, which would add the missing key itself. Being fatal, it
        // ends the whole test at the first missing control, so later rows and the final comparison
        // of names are not reached.
        ASSERT_TRUE(dump_.count(key));
        const QJsonObject& c = dump_[key];
        std::string text = row.Text;
        // Work() ends with a slash and the table has its own after the mark, so the last character
        // is cut off: with "/tmp/w/" as the directory, "$WORK/init" becomes "/tmp/w/init". The 5
        // is the length of "$WORK". The directory differs from run to run, so it cannot stand in
        // the table.
        if (const auto at = text.find("$WORK"); at != std::string::npos)
            text.replace(at, 5, Work().substr(0, Work().size() - 1));
        EXPECT_EQ(c["class"].toString().toStdString(), row.Class);
        EXPECT_EQ(c["x"].toInt(), row.Rect.X);
        EXPECT_EQ(c["y"].toInt(), row.Rect.Y);
        EXPECT_EQ(c["w"].toInt(), row.Rect.W);
        EXPECT_EQ(c["h"].toInt(), row.Rect.H);
        EXPECT_EQ(c["text"].toString().toStdString(), text);
        EXPECT_EQ(c["enabled"].toBool(), row.Enabled);
        EXPECT_EQ(c["visible"].toBool(), row.Visible);
        EXPECT_EQ(c["checked"].toBool(), row.Checked);
        // A missing number would read as 0 and not as -1, so the rows with -1 also show that the
        // dump has a value for them.
        EXPECT_EQ(c["tab"].toInt(), row.Tab);
    }
    // Nothing named beyond the table.
    std::vector<std::string> dumped;
    // Entries without a "name" value, among them those of the forms themselves, have no row in the
    // table and are left out.
    for (const auto& [key, control] : dump_)
        if (control.contains("name"))
            dumped.push_back(key);
    // The map gives its keys in sorted order while the table follows the order of the containers,
    // so the expected keys are sorted before comparing. The order of the rows is thus free, but a
    // row entered twice makes the lists differ.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dumped, expected);
}

// A form missing from the dump would read as an empty object. Its "visible" would then be false,
// just as expected for the hidden forms, so it is the title and the size that make the test fail.
TEST_F(Layout, FormsHaveTheirCaptionsAndClientSizes)
{
    for (const TFormRow& row : kForms) {
        SCOPED_TRACE(row.Form);
        const QJsonObject& f = dump_[row.Form];
        EXPECT_EQ(f["title"].toString().toStdString(), row.Title);
        EXPECT_EQ(f["w"].toInt(), row.W);
        EXPECT_EQ(f["h"].toInt(), row.H);
        EXPECT_EQ(f["visible"].toBool(), row.Visible);
    }
}

// Checks the choices behind the controls, which the layout table does not hold: it has only the
// text shown at the start.
TEST_F(Layout, ListsHoldTheirItemsAndChoices)
{
    // The order matters as well as the names, since the selected colour is compared by its place.
    // Counting from 0, place 7 is LightGray, 12 is LightRed and 14 is Yellow, which agrees with
    // the texts in the layout table.
    const std::vector<std::string> colours { "Black", "Blue", "Green", "Cyan", "Red", "Magenta", "Brown", "LightGray",
        "DarkGray", "LightBlue", "LightGreen", "LightCyan", "LightRed", "LightMagenta", "Yellow", "White" };
    // The background offers just the first half, Black to LightGray; the end of the range is not
    // included, so the last one taken is place 7. Blue stands at 1 in both lists.
    const std::vector<std::string> eight(colours.begin(), colours.begin() + 8);
    const struct {
        const char* Key;
        std::vector<std::string> Items;
        // Counts from 0, with -1 for nothing selected. CBEditor has four choices but none
        // selected, which goes with its empty text in the layout table.
        int Index;
    } lists[] = {
        { "FMain.TBN", { "General settings", "Paths / Shutdown", "EMail", "Events base", "Events advanced" }, 0 },
        { "FMain.CBEditor", { "e.exe", "med.exe", "tedit.exe", "q.exe" }, -1 },
        { "FMain.CBTextColor", colours, 7 },
        { "FMain.CBBackColor", eight, 1 },
        { "FMain.CBWarnColor", colours, 12 },
        { "FMain.CBInfoColor", colours, 14 },
        { "FMain.CBEName", {}, -1 },
        { "FMain.LBKill", {}, -1 },
        { "FMain.RGEType",
            { "OS/2 Fullscreen", "OS/2 Window", "OS/2 PM", "OS/2 detached", "DOS Fullscreen", "DOS Window",
                "WPS Object", "Killevent" },
            0 },
        { "FMain.RGERunEveryX", { "disabled", "Minute", "Hour", "Day", "Month" }, 0 },
        { "FNote.RGEType", { "&short note", "&long note" }, 0 },
        { "FDateTimeList.LBList", {}, -1 },
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.Key);
        EXPECT_EQ(Items(dump_[list.Key]), list.Items);
        // For the lists expected to be empty this is the check that counts: a control missing from
        // the dump would also give no items, but its index would read as 0 instead of -1.
        EXPECT_EQ(dump_[list.Key]["index"].toInt(), list.Index);
    }
}

} // namespace
