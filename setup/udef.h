// The setup's event record, its event table, the colour names and the state the forms share.
#pragma once

#include "CfgFormat.h"
#include "DateText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using CfgFormat::MaxEvents;
using CfgFormat::MaxNameLength;
using CfgFormat::MaxTextLength;

// The text cut to at most limit bytes; a UTF-8 character is never split, its lead byte goes with it.
std::string CutText(const std::string& text, std::size_t limit);

// A text cut to at most N bytes whenever it is assigned (CutText).
template <std::size_t N> class TLimitedText {
public:
    TLimitedText() = default;
    TLimitedText(const std::string& text)
        : text_(CutText(text, N))
    {
    }
    TLimitedText(const char* text)
        : TLimitedText(std::string(text))
    {
    }
    TLimitedText& operator=(const std::string& text)
    {
        text_ = CutText(text, N);
        return *this;
    }
    TLimitedText& operator=(const char* text) { return *this = std::string(text); }
    operator const std::string&() const { return text_; }
    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    bool operator==(const TLimitedText& other) const { return text_ == other.text_; }
    bool operator==(const std::string& other) const { return text_ == other; }
    bool operator==(const char* other) const { return text_ == other; }

private:
    std::string text_;
};

// The editor's own record; the daemon has one of its own.
namespace vkdsetup {

// One event of the configuration being edited: the keys of one "Event N" section.
// Date-time fields are days of the setup's numbering (TSetupDateTime); a time of 0 is "not set".
// The counters hold the daemon's signed 32-bit range, so a value the event pages never touched is
// written back as it was read.
class TEvent {
public:
    // The record's starting values (see the member initialisers); every weekday allowed.
    TEvent();

    TLimitedText<MaxNameLength> Name = "<no name>";
    TLimitedText<MaxTextLength> Program;
    TLimitedText<MaxTextLength> Parameters;
    TLimitedText<1> Type = "f"; // the start-kind letter as read, also empty or unknown
    TSetupDateTime EDate = -1.0L;
    TSetupDateTime ETime = -1.0L;
    std::vector<std::string> EDateTimeList; // "date time" texts, in list order
    bool Min = false;
    std::array<bool, 8> RunOnDays {}; // index 1 = Sunday .. 7 = Saturday; index 0 unused
    std::int32_t RunEveryXMin = 0;
    std::int32_t RunEveryXHour = 0;
    std::int32_t RunEveryXDay = 0;
    std::int32_t RunEveryXMon = 0;
    bool RunDaily = true;
    bool RunSemOnly = true;
    bool RunAtStartup = false;
    bool RunAtEnd = false;
    TSetupDateTime DoNotRunFrom = 0.0L;
    TSetupDateTime DoNotRunUntil = 0.0L;
    bool Log = true;
    bool Unmissable = false;
    TLimitedText<MaxTextLength> SemPath;
    bool DelSemAfterStart = false;
    TLimitedText<MaxTextLength> DenyPath;
    std::int32_t SemDelay = 0;
    bool RunAtMonUltimo = false;
    bool Related = false;

    // The texts the file held, written back instead of the values while these still stand for
    // them: the whole name (the record holds its first 30 bytes) and the four time and date
    // texts (none for a missing key or once a new value was stored).
    std::string NameRead;
    std::optional<std::string> EDateRead;
    std::optional<std::string> ETimeRead;
    std::optional<std::string> DoNotRunFromRead;
    std::optional<std::string> DoNotRunUntilRead;
};

// Positions 1 to MaxEvents; position N holds event N (section "Event N"). Position 0 is unused.
using TEventTable = std::array<std::unique_ptr<TEvent>, MaxEvents + 1>;

} // namespace vkdsetup

// The editor's units name the record unqualified; a unit that includes the daemon's record too
// names both by their namespaces.
using namespace vkdsetup;

// The 16 colour names; the position is the console's colour number.
extern const std::array<const char*, 16> ColorNames;
// Number of colours the background combo offers (0 to 7).
constexpr int BackColorCount = 8;

// The state the setup's forms share; one object, made by the program body and handed to the forms.
class TSetup {
public:
    std::string WorkDir; // current directory at the first show, no trailing "/"; root is ""
    std::string CfgFileName = "velkodar.cfg";
    std::string TitleText = "Velkodar Setup";
    std::string VersionText = "1.0beta3";
    std::string LineBreak = "\n\r";
    // Window position as last read by a load or taken at a hide (held in the daemon's 32-bit
    // range so that a load and save keep any value found in the file).
    std::int32_t MainLeft = 0;
    std::int32_t MainTop = 0;
    // The position the configuration file holds as far as this program knows: the one last read
    // or written. A hide writes only when the window's position differs from it.
    std::int32_t StoredLeft = 0;
    std::int32_t StoredTop = 0;
    // Number (1 to the event count) of the event the event pages show; 0 none; -1 before any load.
    int CurrentEvent = -1;
    std::vector<std::string> ColorList; // filled by InitColorList
    vkdsetup::TEventTable EventTable;
    // The kill list file's lines as the last load read them, in file order, and the file's name:
    // a save whose list shows just these lines writes them back as they were.
    std::vector<std::string> KillListRead;
    std::string KillListReadFrom;
};

// Fills setup.ColorList with the 16 colour names in number order (replacing what it held).
void InitColorList(TSetup& setup);
