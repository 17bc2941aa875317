// Loading and saving the configuration file and its side files, at the level of plain records.
//
// The forms copy their controls into a TMainControls, call a load or save here, and copy the
// record back into the controls. A load changes the record in place and stops at its first error,
// so what it did not reach keeps what the record held: copy the controls in before a load.
#pragma once

#include "udef.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TAsciiIniFile;

// The error box of the setup (the GUI's ShowMessage); the core reports side-file failures here.
using TShowMessage = std::function<void(const std::string& text)>;

// The states of the main window's controls that the configuration fills: the three global pages
// and the event-name combo. The initial values are the form's design values, with the default
// colours that start-up selects, so a default record is what a configuration created at the first
// start holds.
struct TMainControls {
    // "General settings"
    bool ChBCheckConfig = true;
    bool ChbSignTime = false;
    std::string EdSignTime = "0";
    std::string CBEditor; // the combo's text
    // Colour numbers. The GUI selects the entry at that position when its combo has one (else
    // none), and copies back the position of a picked entry; with no entry picked it leaves the
    // number as it is (ColorComboIndex, ColorFromCombo), so a number the combo cannot show is
    // written back unchanged.
    std::int32_t CBTextColor = 7;
    std::int32_t CBInfoColor = 14;
    std::int32_t CBWarnColor = 12;
    std::int32_t CBBackColor = 1;
    bool ChBSpecScreen = false;
    bool RBScreenS = false;
    bool RBScreenL = false;
    // "Paths / Shutdown"
    std::string EdCfgReadSem;
    std::string EdEndSem;
    std::string EdLogPath;
    std::string EdPIDPath;
    std::string EdMissPath;
    std::string EdShutdownKillListFile = "kill";
    bool ChBShutdown = false;
    std::string EdKillPrg;
    std::string EdKillPrgParam;
    std::string EdShutdownPrg;
    std::vector<std::string> LBKill; // byte order, each text once (AddKillName)
    // "EMail"
    std::string EdEmailTo;
    std::string EdEmailFrom;
    std::string EdEmailPrg = "sendomat.exe";
    std::string EdEmailPrgParam = "-h -f$FILE";
    bool ChBEmailOnEnd = false;
    bool ChBEmailOnStart = false;
    bool CHBEmailOnTrap = false;
    bool ChBEmailLog = false;
    // "Events base": one entry per event, entry k naming event k+1; the selected entry or -1.
    std::vector<std::string> CBEName;
    int CBENameIndex = -1;
};

// --- Load ---

// Numbers, times and dates are read by the daemon's rules (an empty number is 0), so that a save
// writes back what the daemon uses; what the daemon reads differently from the record (a name
// longer than the record holds, a time or date text, the kill list's order and repeats) is kept
// and written back as it was read while the record still stands for it.
//
// Reads setup.CfgFileName into the record and setup.EventTable (the event sections, through
// LoadEvents), and the kill list file into LBKill; sets MainLeft/MainTop (and the stored
// position) and CurrentEvent. Never raises: a kill list that cannot be read is reported with
// "cannot load kill list from file " + name and the load goes on; any other error ends the load
// with "Cannot read cfg file " + CfgFileName, leaving what was read so far. Writes no file.
// After it the GUI applies the enabling rules (ChbSignTime, ChBSpecScreen, ChBShutdown) and
// shows event CBENameIndex + 1 (none when CBEName is empty).
void LoadConfig(TSetup& setup, TMainControls& controls, const TShowMessage& showMessage);
// The [Events] part of a load: NoOfEvents as the daemon reads it (0 to 99), each event section
// into a new record with its date/time list file, CBEName refilled, the selection kept when it
// is still a position of the list (else the first entry), CurrentEvent set (0 with no events).
void LoadEvents(TSetup& setup, TMainControls& controls, TAsciiIniFile& ini);

// --- Save ---

// Writes the record and setup.EventTable (events 1 to CBEName.size()) to setup.CfgFileName: the
// kill list file, then each event's date/time list file, then the configuration file itself
// (through the store's write-back). Every side file is replaced atomically, all of them in one
// batch that is synced together before the configuration is written (every one rewritten, also
// one that holds the new bytes already; stale temporaries beside it are removed). One that cannot
// be written is reported through showMessage ("cannot save kill list to file " + name, "cannot
// save datetime list of event " + name + " to file " + file), in the order of the writes whatever
// step failed, and the save goes on.
// Raises, with nothing written: EIniFileError when the store cannot be opened; EConvertError
// when the sign-of-life text is no whole number; EIniFileError when a value or list line holds
// CR, LF or Ctrl-Z, or a key line would be longer than 255 characters.
// Raises EInOutError when the configuration file cannot be rewritten (the side files are then
// written already; the old configuration file stays whole).
void SaveConfig(TSetup& setup, const TMainControls& controls, const TShowMessage& showMessage);

// The hide's position write: when (left, top) differs from the position last read or written,
// sets MainLeft/MainTop, writes mainleft and maintop into [positions] and rewrites the file;
// otherwise writes nothing. Returns whether it wrote. Raises EIniFileError (store cannot be
// opened) or EInOutError (file cannot be rewritten); then the stored position is unchanged.
bool WritePosition(TSetup& setup, std::int32_t left, std::int32_t top);
// Whether a hide at (left, top) would write the position.
bool PositionChanged(const TSetup& setup, std::int32_t left, std::int32_t top);

// --- Rules for fields and lists ---

// A whole number by the store's integer rules (blanks ignored, "$" hex, an empty text is 0);
// raises EConvertError for any other text.
std::int32_t TextToInt(const std::string& text);
// The value a save writes for signtime: 0 when ChbSignTime is not ticked, else EdSignTime as a
// whole number (raises EConvertError).
std::int32_t SignTimeValue(const TMainControls& controls);

// True for CR, LF and Ctrl-Z, which no value or list line may hold.
constexpr bool IsLineBreak(char ch)
{
    return ch == '\r' || ch == '\n' || ch == '\x1a';
}
// True when the text holds CR, LF or Ctrl-Z.
bool HoldsLineBreak(const std::string& text);
// The text without CR, LF and Ctrl-Z (for fields that drop them on input).
std::string WithoutLineBreaks(const std::string& text);
// Longest value (in bytes) that fits one line with the key and "=": 255 - key - 1.
std::size_t FieldMaxLength(const std::string& key);

// Kill list: the daemon acts on a name that contains ".exe" in any letter case; nothing else
// (nor a name holding CR, LF or Ctrl-Z, which would not stay one line).
bool KillNameAccepted(const std::string& name);
// Where a text goes into a list kept in byte order with each text once; none when it is there.
std::optional<std::size_t> SortedPlace(const std::vector<std::string>& list, const std::string& text);
// Inserts the name at its byte-order place; false (list unchanged) when it is there already.
bool AddKillName(std::vector<std::string>& list, const std::string& name);
// The kill list file's bytes: each entry followed by CR LF.
std::string KillListText(const std::vector<std::string>& list);

// Combo entry for a colour number: the number when the combo has that many entries, else -1.
int ColorComboIndex(std::int32_t number, int entryCount);
// The colour number after the combo: the picked entry's position, or the held number with none.
std::int32_t ColorFromCombo(int index, std::int32_t held);

// Name of event n's date/time list file: WorkDir + "/e" + n + "list.vkd".
std::string DateTimeListFileName(const TSetup& setup, int n);
