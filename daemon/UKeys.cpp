#include "UKeys.h"

#include "Clock.h"
#include "Console.h"
#include "CrashSignals.h"
#include "Paths.h"
#include "Sessions.h"
#include "ShellWords.h"
#include "UGlobals.h"
#include "UMainLoop.h"
#include "UReports.h"
#include "UScreens.h"
#include "UUtils.h"
#include "UVelkoBase.h"
#include "UWaits.h"
#include "Uerror.h"
#include "Ulog.h"

#include <charconv>
#include <string>

namespace {

constexpr int kPromptSeconds = 10;
constexpr int kNoEventPauseMs = 2000;
constexpr int kEditorErrorSeconds = 30;

// Blanks before the number are allowed; any other text, blanks after it included, gives 0.
int ParseEventNumber(const std::string& text)
{
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return 0;
    if (text[start] == '+')
        ++start;
    int value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return 0;
    return value;
}

char UpperKey(char key)
{
    return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
}

// Runs the command; false for an unknown key.
bool RunCommand(char command)
{
    switch (command) {
    case 'C': EditConfig(); return true;
    case 'M': DetailView = !DetailView; return true;
    case 'H': ShowKeyHelp(); return true;
    case 'L': LoggingEnabled = !LoggingEnabled; return true;
    case 'W': ShowInternals(); return true;
    case 'S': ScheduleStartEventNow(); return true;
    case 'E': ShowOneEvent(); return true;
    case 'R': ReadConfigAgain(); return true;
    case 'P': InvertPauseStatus(); return true;
    default: return false;
    }
}

// True when the editor ran and ended with exit code 0.
bool RunEditor()
{
    Con().Suspend();
    SetTerminalLent(true);
    const TRunResult result = RunAndWait("cmd.exe", "/C " + Editor + " " + ShellWord(CfgPathName), true);
    SetTerminalLent(false);
    Con().Resume();
    CheckBreak();
    return result.Succeeded();
}

std::string PassTimeText()
{
    return TwoDigits(PassHour) + ":" + TwoDigits(PassMinute);
}

} // namespace

int AskEventNumber(const std::string& prompt, TPromptLines lines)
{
    TConsole& con = Con();
    if (lines == TPromptLines::Lines3And2) {
        con.GotoXY(1, 3);
        con.ClrEol();
    }
    con.GotoXY(1, 2);
    con.ClrEol();
    con.Write(prompt);
    std::string answer;
    ReadLineTimed(answer, kPromptSeconds);
    con.WriteLn();
    const int n = ParseEventNumber(answer);
    if (n >= 1 && n <= EventTable.Count())
        return n;
    if (lines == TPromptLines::Line2)
        con.ClrEol();
    con.WriteLn("There is no event with this number.");
    Pause(kNoEventPauseMs);
    return 0;
}

void HandleKey(char& key)
{
    if (!RunCommand(UpperKey(key)))
        return;
    WriteHeader();
    WriteStatus();
    key = ' ';
}

void EditConfig()
{
    Con().ClrScr();
    if (!RunEditor()) {
        Con().WriteLn();
        Con().WriteLn("possible error from external program!");
        Countdown(kEditorErrorSeconds);
    }
    ReadConfigAgain();
}

void InvertPauseStatus()
{
    const int n = AskEventNumber("Invert pause status of which event? No: ", TPromptLines::Lines3And2);
    if (n == 0)
        return;
    TEvent& event = EventTable.At(n);
    event.Paused = !event.Paused;
}

void ScheduleStartEventNow()
{
    Trace(1, "Entry: ScheduleStartEventNow");
    const int n = AskEventNumber("Starting which event? No: ", TPromptLines::Lines3And2);
    if (n != 0) {
        TEvent& event = EventTable.At(n);
        const std::string name = event.Name;
        if (event.Log)
            LogAlways('+', "Start event by key request: " + name + ".");
        if (!FileFound(event.DenyPath)) {
            const std::int32_t delay = event.SemDelay;
            event.Start();
            LastEventName = name;
            LastDelay = delay;
        } else {
            LogAlways('+', "Event " + name + " NOT started because DenySem " + event.DenyPath + " exist.");
            LastEventName = "No " + std::to_string(n) + " not started (DenyPath)";
        }
        LastEventTime = PassTimeText();
    }
    Trace(1, "Done: ScheduleStartEventNow");
}
