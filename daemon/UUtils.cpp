#include "UUtils.h"

#include "Clock.h"
#include "Console.h"
#include "Files.h"
#include "UReports.h"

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
    for (int tick = 1; tick <= 10 * seconds; ++tick) {
        con.GotoXY(x, y);
        con.Write(std::to_string(seconds - tick / 10) + " seconds.  ");
        SleepMs(100);
        CheckBreak();
        if (con.KeyPressed()) {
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
    bool done = false;
    for (int step = 0; step < 10 * seconds && !done; ++step) {
        if (con.KeyPressed()) {
            const char key = con.ReadKey();
            if (key == '\r' || key == '\n') {
                done = true;
            } else if (key == '\b' || key == 127) {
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
        SleepMs(100);
        CheckBreak();
    }
}

void ShowMessageWait(const std::string& text, int milliseconds)
{
    Con().ClrEol();
    Con().WriteLn(text);
    SleepMs(milliseconds);
}
