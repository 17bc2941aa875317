// The daemon's text screen: an 80-column screen of 25 or 50 lines kept in memory, with a window,
// cursor, attribute, clearing and scrolling, shown on a terminal (ncurses) or as plain lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Character code of the PC code page's horizontal line.
constexpr char kHorizontalLine = static_cast<char>(196);

// One character cell. Ch is a byte of the PC code page (text written as UTF-8 is converted).
struct TCell {
    char Ch = ' ';
    std::uint8_t Attr = 0x07; // low nibble foreground 0-15, bits 4-6 background 0-7, bit 7 blink
    bool operator==(const TCell&) const = default;
};

// The screen as the backends see it: rows of 80 cells, cursor in screen coordinates (1-based).
struct TScreen {
    static constexpr int Columns = 80;
    int Lines = 25;
    std::vector<TCell> Cells = std::vector<TCell>(Columns * 25);
    int CursorX = 1;
    int CursorY = 1;
    bool CursorVisible = true;

    // The cell at screen position (x, y); a blank cell outside the screen.
    TCell At(int x, int y) const;
    // The 80 characters of screen line y; empty outside the screen.
    std::string LineText(int y) const;
};

// Where the screen is shown. Every call is made with the console's lock held.
// The defaults show nothing and deliver no key (the memory backend of the tests).
class IConsoleBackend {
public:
    virtual ~IConsoleBackend() = default;
    // Takes over the output; called once, before anything else.
    virtual void Start(const TScreen&) { }
    // The text mode changed to screen.Lines lines.
    virtual void ModeChanged(const TScreen&) { }
    // Shows the model as it is now.
    virtual void Present(const TScreen&) { }
    // The cursor leaves screen line y by a line end or a wrap; the line is complete.
    virtual void LineEnded(const TScreen&, int /*y*/) { }
    // A waiting key (a byte 0-255) or -1; never blocks.
    virtual int PollKey() { return -1; }
    // A descriptor that becomes readable when a key arrives, or -1.
    virtual int KeyFd() const { return -1; }
    // False when keys never arrive and only completed lines are shown (plain lines).
    virtual bool Interactive() const { return true; }
    // Leaves the terminal to another program and takes it back, showing the screen again.
    virtual void Suspend() { }
    virtual void Resume(const TScreen&) { }
    // Screen lines first..last are drawn complete, also where no line end followed the text.
    virtual void LinesDrawn(const TScreen&, int /*first*/, int /*last*/) { }
    // True once the output can no longer be written (for good: nothing is written after it).
    virtual bool OutputLost() const { return false; }
    // Restores the terminal for good; what was last shown stays readable.
    virtual void Stop(const TScreen&) { }
    // True when the backend owns a terminal that Stop hands back.
    virtual bool OwnsTerminal() const { return false; }
};

// Writes plain text somewhere; the plain backend's output. False when the text could not be
// written: the backend then drops its output from there on.
using TTextSink = std::function<bool(const std::string&)>;

// Plain lines: each completed line, trailing blanks removed, followed by "\n", as UTF-8. A line
// drawn complete without a line end is written when it differs from what was last written that
// way for its place on the screen.
std::unique_ptr<IConsoleBackend> MakePlainBackend(TTextSink sink);
// A sink that writes to standard output unbuffered.
TTextSink StdoutSink();
// ncurses on the controlling terminal; nullptr when standard output is no usable terminal.
std::unique_ptr<IConsoleBackend> MakeCursesBackend();

class TConsole {
public:
    static constexpr int Columns = TScreen::Columns;

    TConsole();
    ~TConsole();
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    // Memory: tests; Terminal: ncurses when stdout is a usable tty, else plain lines on stdout.
    // Each empties the key queue and makes the console usable again after a Stop.
    void UseMemoryBackend();
    void UseTerminalBackend();
    void UseBackend(std::unique_ptr<IConsoleBackend> backend);

    // Text mode of 25 or 50 lines (any other number gives 25); clears the whole screen in the
    // current attribute, the window becomes the screen and the cursor goes to (1, 1).
    void SetMode(int lines);
    int Lines() const;
    // Window in screen coordinates, 1-based and inclusive; the cursor goes to its (1, 1).
    // A rectangle that does not fit the screen is ignored.
    void Window(int x1, int y1, int x2, int y2);
    // Fills the window with blanks in the current attribute; cursor to (1, 1).
    void ClrScr();
    // Fills from the cursor to the window's right edge with blanks in the current attribute.
    void ClrEol();
    // Cursor in window coordinates, 1-based; a position outside the window is ignored.
    void GotoXY(int x, int y);
    int WhereX() const;
    int WhereY() const;
    void TextColor(int color); // low four bits; a higher bit adds blink
    void TextBackground(int color); // low three bits
    std::uint8_t TextAttr() const;
    // Text at the cursor: "\n" is a line end, "\r" goes to column 1, "\b" one column left.
    // Past the window's right edge it wraps, past its last line the window scrolls up.
    void Write(const std::string& text);
    void WriteLn(const std::string& text = "");
    void SetCursorVisible(bool visible);
    // Text placed by cursor moves, with no line end after it, is shown whole on a line output once
    // drawn: while held, line ends and wraps complete no line for the backend; ShowLines then
    // hands lines first..last of the window over as drawn complete.
    void HoldLines(bool held);
    void ShowLines(int first, int last);
    // True once the console's output could no longer be written; it is dropped from then on.
    bool OutputLost() const;

    // True when a key is waiting.
    bool KeyPressed();
    // The waiting key, or 0 when none is waiting.
    char ReadKey();
    // Queues a key as if it had been typed.
    void PushKey(char key);
    // What a wait for a key blocks on: a descriptor readable when a key arrives (-1: none).
    int KeyFd() const;
    // False when no key can arrive and marks drawn in place are never shown.
    bool Interactive() const;

    // Hands the terminal to a foreground program and takes it back, redrawn.
    void Suspend();
    void Resume();
    // Restores the terminal and leaves the last screen readable; later calls do nothing.
    // After a terminal backend, text written afterwards goes out as plain lines on stdout.
    void Stop();

    // The model, for tests: screen coordinates, 1-based.
    TCell At(int x, int y) const;
    std::string LineText(int y) const;

private:
    void Reset(std::unique_ptr<IConsoleBackend> backend);
    void Put(char ch);
    void LineEnd();
    void ScrollUp();
    void FillBlanks(int x1, int x2, int y);
    void PollBackend();
    TCell& CellAt(int x, int y);

    mutable std::mutex mutex_;
    std::unique_ptr<IConsoleBackend> backend_;
    TScreen screen_;
    std::vector<char> keys_;
    int winX1_ = 1, winY1_ = 1, winX2_ = Columns, winY2_ = 25;
    std::uint8_t attr_ = 0x07;
    bool stopped_ = false;
    bool held_ = false;
};

// The one console of the process.
TConsole& Con();

// For a fatal-signal handler: resets the terminal's attributes, shows the cursor and puts back
// the terminal settings saved when curses started. Uses only async-signal-safe calls.
void ConsoleEmergencyRestore();
