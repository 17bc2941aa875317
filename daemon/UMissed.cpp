#include "UMissed.h"

#include "Clock.h"
#include "Console.h"
#include "DateText.h"
#include "Errors.h"
#include "Files.h"
#include "UGlobals.h"
#include "UVelkoBase.h"
#include "UWaits.h"
#include "Uerror.h"
#include "Ulog.h"

#include <string>
#include <vector>

namespace {

constexpr int kMissedStartPauseMs = 1000;

bool IsWritten(const TEvent& event)
{
    return event.Unmissable && !event.RunSemOnly && Now() < event.EDateTime;
}

std::string UnmissableLines()
{
    std::string content;
    for (int n = 1; n <= EventTable.Count(); ++n) {
        const TEvent& event = EventTable.At(n);
        if (IsWritten(event))
            content += event.Name + ";" + DaemonDateTimeText(event.EDateTime) + "\r\n";
    }
    return content;
}

void ColoredLine(int color, const std::string& text)
{
    Con().TextColor(color);
    Con().WriteLn(text);
    Con().TextColor(TextColor);
}

// A line without ";" is all moment text and stands for no event.
void SplitMissedLine(const std::string& line, std::string& name, std::string& moment, bool& named)
{
    const auto pos = line.find(';');
    named = pos != std::string::npos;
    name = named ? line.substr(0, pos) : "";
    moment = named ? line.substr(pos + 1) : line;
}

void StartIfMissed(const std::string& name, const std::string& momentText, int position)
{
    const TDateTime moment = DaemonStrToDateTime(momentText);
    if (moment < Now() && position > 0) {
        ColoredLine(InfoColor, "  found missed event: " + name + " starting it...");
        LogAlways('+', "found missed event: " + name + " starting it...");
        EventTable.At(position).Start();
        Pause(kMissedStartPauseMs);
    }
}

void ProofMissedLine(const std::string& line)
{
    std::string name, moment;
    bool named = false;
    SplitMissedLine(line, name, moment, named);
    if (DebugLevel >= 2)
        Con().WriteLn("ReadUmissableFile s1 >" + name + "< s2 >" + moment + "<");
    try {
        StartIfMissed(name, moment, named ? FindEventExact(name) : 0);
    } catch (const EControlC&) {
        throw;
    } catch (const std::exception&) {
        ColoredLine(WarnColor, "  Error while converting a line from velkodar.mis.");
        Pause(kMissedStartPauseMs);
    }
}

} // namespace

void WriteUnmissableEvents()
{
    Trace(1, "Entry: WriteUnmissableEvents");
    // Written whole or not at all, so an interrupted end never leaves a cut file behind.
    bool written = true;
    try {
        WriteFileAtomic(MissPathName, UnmissableLines());
    } catch (const EInOutError&) {
        written = false;
    }
    if (!written) {
        Trace(1, "  cannot create file: " + MissPathName);
        LogLine('!', "cannot create unmissable file: " + MissPathName);
    } else {
        Trace(3, "  written umissable events to: " + MissPathName + " ok.");
        LogLine('+', "written umissable events to: " + MissPathName + " ok.");
    }
    Trace(1, "Done: WriteUnmissableEvents");
}

void ProofUnmissableEvents()
{
    Trace(1, "Entry: ProofUnmissableEvents");
    std::vector<std::string> lines;
    if (ReadTextLines(MissPathName, lines)) {
        for (const auto& line : lines)
            ProofMissedLine(line);
    } else {
        Trace(1, "cannot open unmissable-file: " + MissPathName);
        LogAlways('!', "cannot open unmissable-file: " + MissPathName);
    }
    WriteUnmissableEvents();
}

int FindEventExact(const std::string& name)
{
    for (int n = 1; n <= EventTable.Count(); ++n)
        if (EventTable.Get(n) && EventTable.At(n).Name == name)
            return n;
    return 0;
}
