#include "UPrompts.h"

#include "Clock.h"
#include "Console.h"
#include "IntText.h"
#include "UWaits.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

constexpr int kPromptSeconds = 10;
constexpr int kNoEventPauseMs = 2000;

// Skips leading blanks; whatever is not then a whole number, trailing blanks too, reads as 0.
int ParseEventNumber(const std::string& text)
{
    std::string_view rest(text);
    // For blanks only, the search finds nothing and its huge result is cut to the text's length,
    // as remove_prefix must not go past the end.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    return DecimalIntOf(rest).value_or(0);
}

} // namespace

char Countdown(const TBreakCheck& checkBreak, int seconds)
{
    TConsole& con = Con();
    const int x = con.WhereX();
    const int y = con.WhereY();
    char key = ' ';
    const std::int64_t start = MonotonicNowMs();
    // The number drops after 0.9 s, then every second; 0 stands for the last 100 ms.
    for (int step = 0; seconds > 0 && step <= seconds; ++step) {
        con.GotoXY(x, y);
        con.Write(std::to_string(seconds - step) + " seconds.  ");
        const std::int64_t next = step == seconds ? 1000LL * seconds : 1000LL * (step + 1) - 100;
        if (WaitUntilMs(checkBreak, start + next, { .Keys = true }) == TWake::Key) {
            key = con.ReadKey();
            break;
        }
    }
    con.WriteLn();
    return key;
}

void ReadLineTimed(const TBreakCheck& checkBreak, std::string& text, int seconds)
{
    TConsole& con = Con();
    text.clear();
    const int startX = con.WhereX();
    const std::int64_t end = MonotonicNowMs() + 1000LL * seconds;
    while (WaitUntilMs(checkBreak, end, { .Keys = true }) == TWake::Key) {
        const char key = con.ReadKey();
        if (key == '\r' || key == '\n')
            return;
        if (key == '\b' || key == 127) {
            if (con.WhereX() > startX && !text.empty()) {
                con.GotoXY(con.WhereX() - 1, con.WhereY());
                con.Write(" ");
                con.GotoXY(con.WhereX() - 1, con.WhereY());
                text.pop_back();
            }
        } else if (static_cast<unsigned char>(key) >= 32) {
            if (text.size() < 255)
                text += key;
            con.Write(std::string(1, key));
        }
    }
}

void ShowMessageWait(const TBreakCheck& checkBreak, const std::string& text, int milliseconds)
{
    Con().ClrEol();
    Con().WriteLn(text);
    Pause(checkBreak, milliseconds);
}

int AskEventNumber(const TBreakCheck& checkBreak, const std::string& prompt, TPromptLines lines, int eventCount)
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
    ReadLineTimed(checkBreak, answer, kPromptSeconds);
    con.WriteLn();
    const int n = ParseEventNumber(answer);
    if (n >= 1 && n <= eventCount)
        return n;
    if (lines == TPromptLines::Line2)
        con.ClrEol();
    con.WriteLn("There is no event with this number.");
    Pause(checkBreak, kNoEventPauseMs);
    return 0;
}
