// The console on a terminal, through wide-character ncurses. The only file that uses curses.
#include "Console.h"

#include "ConsoleCodePage.h"
#include "WriteAll.h"

// Has to come before curses.h, which declares the wide-character calls used below, such as
// setcchar and wget_wch, depending on it.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <mutex>
#include <termios.h>
#include <unistd.h>

namespace {

// Read by the fatal-signal path: only flags and a plain struct.
volatile std::sig_atomic_t gCursesActive = 0;
// Set after gSavedTermios has been filled, so the signal path never restores settings that were
// not read.
volatile std::sig_atomic_t gTermiosSaved = 0;
struct termios gSavedTermios { };

// How long ncurses waits after an escape byte to tell the Esc key from the start of a function
// key's sequence.
constexpr int kEscapeDelayMs = 25;

// The terminal colour of a PC colour number 0-7.
constexpr short kTerminalColour[8] = { COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN, COLOR_RED, COLOR_MAGENTA,
    COLOR_YELLOW, COLOR_WHITE };

// A failing write to the terminal is dropped: there is nowhere left to tell it.
void WriteToTerminal(const std::string& text)
{
    WriteAll(STDOUT_FILENO, text.data(), text.size());
}

std::string PlainLine(const TScreen& screen, int y)
{
    std::string text = screen.LineText(y);
    // On a blank line find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return CodePageToUtf8(text);
}

// The screen as plain text: up to the last line with text or the cursor line, whichever is lower.
std::string PlainScreen(const TScreen& screen)
{
    int last = screen.CursorY;
    for (int y = screen.Lines; y > last; --y)
        if (!PlainLine(screen, y).empty()) {
            last = y;
            break;
        }
    std::string text;
    for (int y = 1; y <= last; ++y)
        text += PlainLine(screen, y) + "\n";
    return text;
}

bool LocaleIsUtf8()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Colour pairs: one per background 0-7 and foreground, foregrounds 0-15 where the terminal has
// sixteen colours, else 0-7 with bold for the bright ones.
class TColourTable {
public:
    void Init()
    {
        if (!has_colors() || start_color() == ERR)
            return;
        colours_ = true;
        sixteen_ = COLORS >= 16;
        const int foregrounds = sixteen_ ? 16 : 8;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < foregrounds; ++fg) {
                const int pair = PairNumber(fg, bg);
                // Pairs the terminal has no room for are skipped, and Resolve uses pair 0 for
                // them. With 8 colours and 64 pairs that is just number 64, white on white.
                if (pair < COLOR_PAIRS)
                    init_pair(static_cast<short>(pair), TerminalColour(fg), kTerminalColour[bg]);
            }
    }

    // Pair and attributes of a cell attribute byte.
    void Resolve(std::uint8_t attr, short& pair, attr_t& attrs) const
    {
        const int fg = attr & 0x0F;
        const int bg = (attr >> 4) & 0x07;
        attrs = (attr & 0x80) != 0 ? A_BLINK : A_NORMAL;
        if (fg >= 8 && !sixteen_)
            attrs |= A_BOLD;
        pair = 0;
        if (colours_) {
            // Attribute 0x9E is foreground 14 on background 1, blinking. With 16 colours it uses
            // pair 31; with 8 it uses foreground 6, pair 15, and bold.
            const int number = PairNumber(sixteen_ ? fg : fg & 7, bg);
            pair = number < COLOR_PAIRS ? static_cast<short>(number) : 0;
        }
    }

private:
    // Numbers start at 1 because curses reserves pair 0 for the terminal's default colours.
    int PairNumber(int fg, int bg) const { return 1 + bg * (sixteen_ ? 16 : 8) + fg; }
    short TerminalColour(int pc) const { return static_cast<short>(kTerminalColour[pc & 7] + (pc >= 8 ? 8 : 0)); }

    bool colours_ = false;
    bool sixteen_ = false;
};

// Draws by difference: shown_ is the screen as last drawn, and Present touches only cells that
// differ from it while valid_ is true. The object owns term_ until Release, after which active_ is
// false and its calls do nothing. While suspended_, it neither draws nor reads keys.
class TCursesBackend final : public IConsoleBackend {
public:
    explicit TCursesBackend(SCREEN* screen)
        : term_(screen)
        , utf8_(LocaleIsUtf8())
    {
        colours_.Init();
    }

    ~TCursesBackend() override
    {
        // Covers a backend destroyed without Stop: the terminal is restored, but the screen is not
        // printed as text.
        if (active_)
            Release();
    }

    TCursesBackend(const TCursesBackend&) = delete;
    TCursesBackend& operator=(const TCursesBackend&) = delete;

    void ModeChanged(const TScreen& screen) override
    {
        if (!active_ || screen.Lines == requestedLines_)
            return;
        requestedLines_ = screen.Lines;
        if (LINES == screen.Lines && COLS == TScreen::Columns)
            return;
        // Best effort: terminals that do not resize on request ignore it.
        refresh();
        // Asks for rows first, then columns: 50 lines send 8;50;80. This bypasses curses, so the
        // refresh before it flushes what curses still had pending.
        WriteToTerminal("\x1b[8;" + std::to_string(screen.Lines) + ";" + std::to_string(TScreen::Columns) + "t");
    }

    void Present(const TScreen& screen) override
    {
        if (!active_ || suspended_)
            return;
        const bool whole = !valid_ || shown_.Lines != screen.Lines;
        if (whole)
            erase();
        // A terminal smaller than the screen shows its top left part; a larger one leaves the rest
        // blank.
        const int rows = std::min(LINES, screen.Lines);
        const int cols = std::min(COLS, TScreen::Columns);
        for (int y = 1; y <= rows; ++y)
            for (int x = 1; x <= cols; ++x) {
                const TCell cell = screen.At(x, y);
                if (whole || !(cell == shown_.At(x, y)))
                    DrawCell(x, y, cell);
            }
        // Must precede PlaceCursor, which takes the cursor from shown_.
        shown_ = screen;
        valid_ = true;
        PlaceCursor(rows, cols);
        refresh();
    }

    int PollKey() override
    {
        if (!active_ || suspended_)
            return -1;
        // Keys without a code page byte are skipped here. Returning -1 for them would make the
        // console stop reading while further keys wait.
        for (;;) {
            wint_t ch = 0;
            const int kind = wget_wch(stdscr, &ch);
            if (kind == ERR)
                return -1;
            const int key = kind == KEY_CODE_YES ? KeypadKey(ch) : CharacterKey(ch);
            if (key >= 0)
                return key;
        }
    }

    int KeyFd() const override { return active_ && !suspended_ ? STDIN_FILENO : -1; }

    void Suspend() override
    {
        if (!active_ || suspended_)
            return;
        // Saves the curses terminal modes before endwin leaves them, for reset_prog_mode in
        // Resume.
        def_prog_mode();
        endwin();
        suspended_ = true;
    }

    void Resume(const TScreen& screen) override
    {
        if (!active_ || !suspended_)
            return;
        reset_prog_mode();
        suspended_ = false;
        // The other program may have written anywhere, so every cell is drawn again, and clearok
        // makes curses repaint the real terminal instead of relying on its record of it.
        // suspended_ is cleared first because Present returns early while it is set.
        valid_ = false;
        clearok(curscr, TRUE);
        Present(screen);
    }

    void Stop(const TScreen& screen) override
    {
        if (!active_)
            return;
        // The text is written after endwin: on a terminal with an alternate screen it would
        // otherwise vanish with that screen.
        Release();
        WriteToTerminal(PlainScreen(screen));
    }

    bool OwnsTerminal() const override { return true; }

private:
    void Release()
    {
        // Suspend has already called endwin, so it is not repeated.
        if (!suspended_)
            endwin();
        delscreen(term_);
        term_ = nullptr;
        active_ = false;
        gCursesActive = 0;
    }

    // Keys of the keypad: only Enter and Backspace stand for a plain key.
    int KeypadKey(wint_t ch)
    {
        switch (ch) {
        case KEY_ENTER: return 13;
        case KEY_BACKSPACE: return 8;
        case KEY_RESIZE:
            // The console's own screen is not passed to PollKey, so the last drawn copy is drawn
            // again in full at the new size. No key is reported.
            valid_ = false;
            Present(shown_);
            return -1;
        default: return -1;
        }
    }

    static int CharacterKey(wint_t ch)
    {
        // Many terminals send 127 for Backspace; it becomes 8, the same as KEY_BACKSPACE.
        if (ch == 127)
            return 8;
        if (ch < 128)
            return static_cast<int>(ch);
        const char mapped = UnicodeToCodePage(static_cast<char32_t>(ch));
        // The cast to unsigned keeps upper-half keys positive: é is byte 130, which as a signed
        // char would be negative and read as "no key".
        return mapped != 0 ? static_cast<unsigned char>(mapped) : -1;
    }

    void DrawCell(int x, int y, TCell cell)
    {
        short pair = 0;
        attr_t attrs = A_NORMAL;
        colours_.Resolve(cell.Attr, pair, attrs);
        wchar_t text[CCHARW_MAX + 1] = {};
        if (cell.Ch == kHorizontalLine) {
            attr_t lineAttrs = A_NORMAL;
            short linePair = 0;
            // Curses chooses the line character that suits the terminal. Its attributes must be
            // added too, as they may select the alternate character set, without which a letter
            // would appear.
            getcchar(WACS_HLINE, text, &lineAttrs, &linePair, nullptr);
            attrs |= lineAttrs;
        } else {
            text[0] = Glyph(cell.Ch);
        }
        cchar_t shown {};
        setcchar(&shown, text, attrs, pair, nullptr);
        mvadd_wch(y - 1, x - 1, &shown); // the bottom-right cell reports ERR but is drawn
    }

    wchar_t Glyph(char ch) const
    {
        const char32_t unicode = CodePageToUnicode(static_cast<unsigned char>(ch));
        if (unicode == 0)
            return L' ';
        if (unicode >= 128 && !utf8_)
            return L'?';
        return static_cast<wchar_t>(unicode);
    }

    void PlaceCursor(int rows, int cols)
    {
        // A cursor outside the visible part is hidden, not moved to an edge. cursorState_ starts
        // at -1, so the first call sets the visibility either way.
        const bool inside = shown_.CursorX <= cols && shown_.CursorY <= rows;
        const int state = shown_.CursorVisible && inside ? 1 : 0;
        if (state != cursorState_) {
            curs_set(state);
            cursorState_ = state;
        }
        if (inside)
            move(shown_.CursorY - 1, shown_.CursorX - 1);
    }

    SCREEN* term_;
    bool utf8_;
    TColourTable colours_;
    TScreen shown_;
    bool valid_ = false;
    bool active_ = true;
    bool suspended_ = false;
    int requestedLines_ = 0;
    int cursorState_ = -1;
};

void StopAtExit()
{
    if (gCursesActive)
        Con().Stop();
}

bool TerminalCanPlaceCursor()
{
    const char* cup = tigetstr("cup");
    // tigetstr returns null for a missing capability and -1 for a name that is no string
    // capability.
    return cup != nullptr && cup != reinterpret_cast<char*>(-1);
}

void SaveTerminalSettings()
{
    struct termios settings { };
    if (tcgetattr(STDIN_FILENO, &settings) == 0) {
        gSavedTermios = settings;
        gTermiosSaved = 1;
    }
}

void SetInputModes()
{
    cbreak(); // Ctrl+C stays the break signal
    noecho();
    nonl(); // Enter arrives as 13
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
}

} // namespace

std::unique_ptr<IConsoleBackend> MakeCursesBackend()
{
    const char* term = std::getenv("TERM");
    if (gCursesActive || !isatty(STDOUT_FILENO) || term == nullptr || *term == '\0')
        return nullptr;
    // Comes before newterm because ncurses takes its character encoding from the locale, as does
    // LocaleIsUtf8 later. Only LC_CTYPE changes, so number formats stay as they were.
    std::setlocale(LC_CTYPE, "");
    // Has to run before newterm changes the terminal's settings.
    SaveTerminalSettings();
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr)
        return nullptr;
    set_term(screen);
    // No backend object exists yet to release the screen, so this path undoes newterm itself.
    if (!TerminalCanPlaceCursor()) {
        endwin();
        delscreen(screen);
        return nullptr;
    }
    SetInputModes();
    gCursesActive = 1;
    static std::once_flag registered;
    // Registered once, however many backends are made. Exit handlers and static destructors run in
    // reverse order, so when Con() makes the backend, StopAtExit runs before the console is
    // destroyed.
    std::call_once(registered, [] { std::atexit(StopAtExit); });
    return std::make_unique<TCursesBackend>(screen);
}

void ConsoleEmergencyRestore()
{
    if (!gCursesActive)
        return;
    static const char reset[] = "\x1b[0m\x1b[?25h";
    // Writes the bytes directly because endwin may not be called from a signal handler; the - 1
    // leaves out the terminating NUL.
    WriteAll(STDOUT_FILENO, reset, sizeof reset - 1);
    if (gTermiosSaved)
        tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}
