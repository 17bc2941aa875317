#include "UMissed.h"

#include "Clock.h"
#include "Console.h"
#include "DateText.h"
#include "Errors.h"
#include "Files.h"
#include "UDaemon.h"
#include "UEventTable.h"
#include "UStart.h"
#include "UVelkoBase.h"
#include "UWaits.h"
#include "Uerror.h"
#include "Ulog.h"

#include <string>
#include <vector>

namespace {

constexpr int kMissedStartPauseMs = 1000;

// An event whose moment has already passed is left out, so after proofing it stays in the file
// only if its EDateTime lies ahead again.
bool IsWritten(const TEvent& event)
{
    return event.Unmissable && !event.RunSemOnly && Now() < event.EDateTime;
}

std::string UnmissableLines(const TEventTable& table)
{
    std::string content;
    for (int n = 1; n <= table.Count(); ++n) {
        const TEvent& event = table.At(n);
        if (IsWritten(event))
            content += event.Name + ";" + DaemonDateTimeText(event.EDateTime) + "\r\n";
    }
    return content;
}

void ColoredLine(const TSettings& settings, int color, const std::string& text)
{
    Con().TextColor(color);
    Con().WriteLn(text);
    Con().TextColor(settings.TextColor);
}

// A line without ";" is all moment text and stands for no event.
void SplitMissedLine(const std::string& line, std::string& name, std::string& moment, bool& named)
{
    // Only the first semicolon splits: "a;b;c" gives the name "a" and the moment "b;c".
    const auto pos = line.find(';');
    named = pos != std::string::npos;
    name = named ? line.substr(0, pos) : "";
    moment = named ? line.substr(pos + 1) : line;
}

// What the start of missed events reaches.
struct TMissedStarts {
    const TStarts& Starts;
    const TSettings& Settings;
    const TBreakCheck& CheckBreak;
};

void StartIfMissed(const TMissedStarts& missed, const std::string& name, const std::string& momentText, int position)
{
    const TDateTime moment = DaemonStrToDateTime(momentText);
    if (moment < Now() && position > 0) {
        ColoredLine(missed.Settings, missed.Settings.InfoColor, "  found missed event: " + name + " starting it...");
        missed.Starts.Log.Always('+', "found missed event: " + name + " starting it...");
        RunEvent(missed.Starts, missed.Starts.Table.At(position));
        Pause(missed.CheckBreak, kMissedStartPauseMs);
    }
}

void ProofMissedLine(const TMissedStarts& missed, const std::string& line)
{
    std::string name, moment;
    bool named = false;
    SplitMissedLine(line, name, moment, named);
    if (DebugTrace().DebugLevel >= 2)
        Con().WriteLn("ReadUmissableFile s1 >" + name + "< s2 >" + moment + "<");
    try {
        StartIfMissed(missed, name, moment, named ? FindEventExact(missed.Starts.Table, name) : 0);
    } catch (const EControlC&) {
        throw;
    } catch (const std::exception&) {
        ColoredLine(missed.Settings, missed.Settings.WarnColor, "  Error while converting a line from velkodar.mis.");
        Pause(missed.CheckBreak, kMissedStartPauseMs);
    }
}

} // namespace

void WriteUnmissableEvents(const std::string& path, const TEventTable& table, TLog& log)
{
    Trace(1, "Entry: WriteUnmissableEvents");
    // Written whole or not at all, so an interrupted end never leaves a cut file behind.
    bool written = true;
    try {
        WriteFileAtomic(path, UnmissableLines(table));
    } catch (const EInOutError&) {
        written = false;
    }
    if (!written) {
        Trace(1, "  cannot create file: " + path);
        log.Line('!', "cannot create unmissable file: " + path);
    } else {
        Trace(3, "  written umissable events to: " + path + " ok.");
        log.Line('+', "written umissable events to: " + path + " ok.");
    }
    Trace(1, "Done: WriteUnmissableEvents");
}

void ProofUnmissableEvents(
    const TStarts& starts, const TSettings& settings, const std::string& missPath, const TBreakCheck& checkBreak)
{
    Trace(1, "Entry: ProofUnmissableEvents");
    std::vector<std::string> lines;
    if (ReadTextLines(missPath, lines)) {
        const TMissedStarts missed { starts, settings, checkBreak };
        for (const auto& line : lines)
            ProofMissedLine(missed, line);
    } else {
        Trace(1, "cannot open unmissable-file: " + missPath);
        starts.Log.Always('!', "cannot open unmissable-file: " + missPath);
    }
    WriteUnmissableEvents(missPath, starts.Table, starts.Log);
}

int FindEventExact(const TEventTable& table, const std::string& name)
{
    for (int n = 1; n <= table.Count(); ++n)
        if (table.Get(n) && table.At(n).Name == name)
            return n;
    return 0;
}
