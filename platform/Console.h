// The daemon's text screen: an 80-column screen of 25 or 50 lines kept in memory, with a window,
// cursor, attribute, clearing and scrolling, shown on a terminal (ncurses) or as plain lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Character code of the PC code page's horizontal line.
constexpr char kHorizontalLine = static_cast<char>(196);

struct TCell {
    char Ch = ' ';
    std::uint8_t Attr = 0x07; // low nibble foreground 0-15, bits 4-6 background 0-7, bit 7 blink
    bool operator==(const TCell&) const = default;
};

// Where the screen is shown. The memory backend shows nothing and takes keys from a queue.
class IConsoleBackend {
public:
    virtual ~IConsoleBackend() = default;
    virtual void Start(int lines) = 0;
    virtual void SetLines(int lines) = 0;
    // Shows the changed model; text is the characters written since the last call (plain output).
    virtual void Present(const std::vector<TCell>& cells, int lines, int cursorX, int cursorY, bool cursorVisible) = 0;
    virtual void LineWritten(const std::string& lineText) = 0;
    // A waiting key or -1; never blocks.
    virtual int PollKey() = 0;
    // Leaves the terminal to another program and takes it back.
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // Restores the terminal for good; what was last shown stays readable.
    virtual void Stop() = 0;
};

class TConsole {
public:
    static constexpr int Columns = 80;

    TConsole();
    ~TConsole();

    // Memory: tests; Terminal: ncurses when stdout is a tty, else plain lines on stdout.
    void UseMemoryBackend();
    void UseTerminalBackend();
    void UseBackend(std::unique_ptr<IConsoleBackend> backend);

    // Text mode of 25 or 50 lines; clears the whole screen, the window becomes the screen.
    void SetMode(int lines);
    int Lines() const { return lines_; }
    // Window in screen coordinates, 1-based and inclusive.
    void Window(int x1, int y1, int x2, int y2);
    void ClrScr();
    void ClrEol();
    // Cursor in window coordinates, 1-based.
    void GotoXY(int x, int y);
    int WhereX() const;
    int WhereY() const;
    void TextColor(int color);      // low four bits; a higher bit adds blink
    void TextBackground(int color); // low three bits
    std::uint8_t TextAttr() const { return attr_; }
    void Write(const std::string& text);
    void WriteLn(const std::string& text = "");
    void SetCursorVisible(bool visible);

    bool KeyPressed();
    // The waiting key, or 0 when none is waiting.
    char ReadKey();
    // Tests: queue a key for the memory backend.
    void PushKey(char key);

    void Suspend();
    void Resume();
    void Stop();

    // The model, for tests: screen coordinates, 1-based.
    TCell At(int x, int y) const;
    std::string LineText(int y) const;

private:
    void Put(char ch);
    void NewLine();
    void ScrollUp();
    void Present();

    std::unique_ptr<IConsoleBackend> backend_;
    std::vector<TCell> cells_;
    std::vector<int> pendingKeys_;
    std::string currentLineText_;
    int lines_ = 25;
    int winX1_ = 1, winY1_ = 1, winX2_ = Columns, winY2_ = 25;
    int curX_ = 1, curY_ = 1; // screen coordinates
    std::uint8_t attr_ = 0x07;
    bool cursorVisible_ = true;
};

// The one console of the process.
TConsole& Con();
