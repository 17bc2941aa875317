// Drives the terminal console for the tmux check: draws coloured lines, shows the codes of the
// keys it reads, hands the terminal to a shell on 'z', ends on 'q' (or after the seconds given as
// its argument, 60 by default) and on 'e' leaves by exit() without stopping the console.
#include "Clock.h"
#include "Console.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    TConsole& con = Con();
    con.UseTerminalBackend();
    con.SetMode(25);
    con.TextBackground(1);
    con.TextColor(14);
    con.ClrScr();
    con.Write("Yellow on blue");
    con.TextColor(12 + 128);
    con.WriteLn(" blinking red");
    con.TextColor(7);
    con.WriteLn(std::string(10, kHorizontalLine));
    con.Write("keys:");
    const TDateTime end = Now() + seconds / 86400.0;
    while (Now() < end) {
        if (!con.KeyPressed()) {
            SleepMs(20);
            continue;
        }
        const char key = con.ReadKey();
        if (key == 'q')
            break;
        if (key == 'e')
            std::exit(3);
        if (key == 'z') {
            con.Suspend();
            const int rc = std::system("printf 'in foreground\\n'; read answer");
            con.Resume();
            if (rc != 0)
                con.Write(" shell failed");
            continue;
        }
        con.Write(" " + std::to_string(static_cast<unsigned char>(key)));
    }
    con.WriteLn();
    con.Write("bye");
    con.Stop();
    return 0;
}
