#include "UUtils.h"

#include "Clock.h"
#include "Console.h"
#include "Files.h"
#include "UWaits.h"

void DeleteFileVerbose(const std::string& path)
{
    const int code = DeleteFileCode(path);
    if (code == 0)
        return;
    if (code == kErrPathNotFound)
        Con().WriteLn("DosDelete: no files to delete.");
    else
        Con().WriteLn("DosDelete error: return code = " + std::to_string(code));
}

std::string TwoDigits(int n)
{
    std::string s = std::to_string(n);
    return s.size() == 1 ? "0" + s : s;
}

std::string UpperStr(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string ReverseStr(const std::string& s)
{
    return std::string(s.rbegin(), s.rend());
}

char Countdown(int seconds)
{
    TConsole& con = Con();
    const int x = con.WhereX();
    const int y = con.WhereY();
    char key = ' ';
    const std::int64_t start = NowMs();
    // The number drops after 0.9 s, then every second; 0 stands for the last 100 ms.
    for (int step = 0; seconds > 0 && step <= seconds; ++step) {
        con.GotoXY(x, y);
        con.Write(std::to_string(seconds - step) + " seconds.  ");
        const std::int64_t next = step == seconds ? 1000LL * seconds : 1000LL * (step + 1) - 100;
        if (WaitUntilMs(start + next, true, nullptr) == TWake::Key) {
            key = con.ReadKey();
            break;
        }
    }
    con.WriteLn();
    return key;
}

void ReadLineTimed(std::string& text, int seconds)
{
    TConsole& con = Con();
    text.clear();
    const int startX = con.WhereX();
    const std::int64_t end = NowMs() + 1000LL * seconds;
    while (WaitUntilMs(end, true, nullptr) == TWake::Key) {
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

void ShowMessageWait(const std::string& text, int milliseconds)
{
    Con().ClrEol();
    Con().WriteLn(text);
    Pause(milliseconds);
}
