/*
 * Keeps the text screen as cells in memory, changes it there and hands the whole of it to a
 * backend to show. Written text is converted to code page bytes and goes through Put, LineEnd and
 * ScrollUp into the cells; Present then runs once at the end of the call. Public methods take the
 * mutex, which is not recursive, while the private helpers expect it to be held and never lock.
 * The cursor is stored in screen coordinates, and only the public calls translate to and from
 * window coordinates. Typed keys and pushed keys share one queue.
 */
#include "Console.h"

#include "ConsoleCodePage.h"

#include <algorithm>

TCell TScreen::At(int x, int y) const
{
    if (x < 1 || x > Columns || y < 1 || y > Lines)
        return TCell {};
    // Rows lie one after another from index 0, so At(1, 2) reads cell 80, the first of the second
    // row.
    return Cells[static_cast<std::size_t>((y - 1) * Columns + (x - 1))];
}

std::string TScreen::LineText(int y) const
{
    std::string text;
    if (y < 1 || y > Lines)
        return text;
    text.reserve(Columns);
    for (int x = 1; x <= Columns; ++x)
        text += At(x, y).Ch;
    return text;
}

namespace {

// Shows nothing; keys come from the console's queue alone.
class TMemoryBackend final : public IConsoleBackend { };

int ValidLines(int lines)
{
    return lines == 50 ? 50 : 25;
}

} // namespace

// Starting with the memory backend means backend_ is never null, so no method has to test it.
TConsole::TConsole()
    : backend_(std::make_unique<TMemoryBackend>())
{
}

TConsole::~TConsole() = default;

void TConsole::UseMemoryBackend()
{
    UseBackend(std::make_unique<TMemoryBackend>());
}

void TConsole::UseTerminalBackend()
{
    {
        // A terminal backend in use gives the terminal back before another one takes it.
        std::lock_guard lock(mutex_);
        if (!stopped_)
            backend_->Stop(screen_);
        // Keeps Reset, called through UseBackend below, from stopping the same backend a second
        // time.
        stopped_ = true;
    }
    // The lock is already released here, because UseBackend locks the same mutex.
    auto backend = MakeCursesBackend();
    UseBackend(backend ? std::move(backend) : MakePlainBackend(StdoutSink()));
}

void TConsole::UseBackend(std::unique_ptr<IConsoleBackend> backend)
{
    std::lock_guard lock(mutex_);
    Reset(std::move(backend));
}

// Expects the lock to be held. The old backend stops before the new one starts, so the two never
// share the output. Cells, window, cursor and attribute survive, and the closing Present shows
// them on the new backend.
void TConsole::Reset(std::unique_ptr<IConsoleBackend> backend)
{
    if (!stopped_)
        backend_->Stop(screen_);
    backend_ = std::move(backend);
    keys_.clear();
    stopped_ = false;
    backend_->Start(screen_);
    backend_->Present(screen_);
}

void TConsole::SetMode(int lines)
{
    std::lock_guard lock(mutex_);
    screen_.Lines = ValidLines(lines);
    // Cells must hold exactly Columns * Lines entries, 4000 for 50 lines, since At and CellAt
    // compute their index from these sizes.
    screen_.Cells.assign(static_cast<std::size_t>(Columns * screen_.Lines), TCell { ' ', attr_ });
    winX1_ = 1, winY1_ = 1, winX2_ = Columns, winY2_ = screen_.Lines;
    screen_.CursorX = 1, screen_.CursorY = 1;
    backend_->ModeChanged(screen_);
    backend_->Present(screen_);
}

int TConsole::Lines() const
{
    std::lock_guard lock(mutex_);
    return screen_.Lines;
}

void TConsole::Window(int x1, int y1, int x2, int y2)
{
    std::lock_guard lock(mutex_);
    // Together with SetMode this keeps the window inside the screen, which the unchecked index in
    // CellAt depends on.
    if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > Columns || y2 > screen_.Lines)
        return;
    winX1_ = x1, winY1_ = y1, winX2_ = x2, winY2_ = y2;
    screen_.CursorX = x1, screen_.CursorY = y1;
    backend_->Present(screen_);
}

void TConsole::ClrScr()
{
    std::lock_guard lock(mutex_);
    for (int y = winY1_; y <= winY2_; ++y)
        FillBlanks(winX1_, winX2_, y);
    screen_.CursorX = winX1_, screen_.CursorY = winY1_;
    backend_->Present(screen_);
}

void TConsole::ClrEol()
{
    std::lock_guard lock(mutex_);
    // The cursor never rests beyond winX2_, because Put wraps at once, so at least one cell is
    // blanked.
    FillBlanks(screen_.CursorX, winX2_, screen_.CursorY);
    backend_->Present(screen_);
}

void TConsole::GotoXY(int x, int y)
{
    std::lock_guard lock(mutex_);
    // Window column 1 is winX1_: in a window starting at column 10, x = 3 gives screen column 12.
    const int sx = winX1_ + x - 1;
    const int sy = winY1_ + y - 1;
    if (x < 1 || y < 1 || sx > winX2_ || sy > winY2_)
        return;
    screen_.CursorX = sx, screen_.CursorY = sy;
    backend_->Present(screen_);
}

int TConsole::WhereX() const
{
    std::lock_guard lock(mutex_);
    return screen_.CursorX - winX1_ + 1;
}

int TConsole::WhereY() const
{
    std::lock_guard lock(mutex_);
    return screen_.CursorY - winY1_ + 1;
}

void TConsole::TextColor(int color)
{
    std::lock_guard lock(mutex_);
    const std::uint8_t blink = (color & ~0x0F) != 0 ? 0x80 : 0;
    // Mask 0x70 keeps the background alone, so a colour of 0-15 also switches an earlier blink
    // off. With attribute 0x17, colour 142 (0x8E) gives 0x9E.
    attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (color & 0x0F) | blink);
}

void TConsole::TextBackground(int color)
{
    std::lock_guard lock(mutex_);
    attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((color & 0x07) << 4));
}

std::uint8_t TConsole::TextAttr() const
{
    std::lock_guard lock(mutex_);
    return attr_;
}

void TConsole::Write(const std::string& text)
{
    std::lock_guard lock(mutex_);
    // After conversion one byte is one cell, so a character of three UTF-8 bytes still advances
    // the cursor by one column.
    for (const char ch : Utf8ToCodePage(text)) {
        switch (ch) {
        case '\n': LineEnd(); break;
        case '\r': screen_.CursorX = winX1_; break;
        // Moves without erasing, and stops at the window's left edge instead of going back to the
        // line above.
        case '\b': screen_.CursorX = std::max(winX1_, screen_.CursorX - 1); break;
        case '\a': break;
        default: Put(ch);
        }
    }
    backend_->Present(screen_);
}

void TConsole::WriteLn(const std::string& text)
{
    Write(text + "\n");
}

void TConsole::SetCursorVisible(bool visible)
{
    std::lock_guard lock(mutex_);
    screen_.CursorVisible = visible;
    backend_->Present(screen_);
}

void TConsole::HoldLines(bool held)
{
    std::lock_guard lock(mutex_);
    held_ = held;
}

void TConsole::ShowLines(int first, int last)
{
    std::lock_guard lock(mutex_);
    // Window lines become screen lines, cut to the window: with rows 5 to 10, ShowLines(0, 20)
    // reports 5 to 10. A range wholly outside leaves y1 > y2 and reports nothing.
    const int y1 = std::max(winY1_, winY1_ + first - 1);
    const int y2 = std::min(winY2_, winY1_ + last - 1);
    if (y1 <= y2)
        backend_->LinesDrawn(screen_, y1, y2);
}

bool TConsole::OutputLost() const
{
    std::lock_guard lock(mutex_);
    return backend_->OutputLost();
}

bool TConsole::KeyPressed()
{
    std::lock_guard lock(mutex_);
    PollBackend();
    return !keys_.empty();
}

char TConsole::ReadKey()
{
    std::lock_guard lock(mutex_);
    PollBackend();
    if (keys_.empty())
        return 0;
    const char key = keys_.front();
    keys_.erase(keys_.begin());
    return key;
}

void TConsole::PushKey(char key)
{
    std::lock_guard lock(mutex_);
    keys_.push_back(key);
}

int TConsole::KeyFd() const
{
    std::lock_guard lock(mutex_);
    return stopped_ ? -1 : backend_->KeyFd();
}

bool TConsole::Interactive() const
{
    std::lock_guard lock(mutex_);
    return !stopped_ && backend_->Interactive();
}

void TConsole::Suspend()
{
    std::lock_guard lock(mutex_);
    backend_->Suspend();
}

void TConsole::Resume()
{
    std::lock_guard lock(mutex_);
    backend_->Resume(screen_);
}

void TConsole::Stop()
{
    std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    backend_->Stop(screen_);
    // Stays true even when a plain backend takes over below: KeyFd then gives -1 and a second Stop
    // returns early, while Write still reaches the new backend.
    stopped_ = true;
    if (backend_->OwnsTerminal()) {
        // The terminal is back in its normal state: anything written later goes out as lines.
        backend_ = MakePlainBackend(StdoutSink());
        backend_->Start(screen_);
    }
}

TCell TConsole::At(int x, int y) const
{
    std::lock_guard lock(mutex_);
    return screen_.At(x, y);
}

std::string TConsole::LineText(int y) const
{
    std::lock_guard lock(mutex_);
    return screen_.LineText(y);
}

void TConsole::Put(char ch)
{
    CellAt(screen_.CursorX, screen_.CursorY) = TCell { ch, attr_ };
    // The wrap comes as soon as the last column is filled, not with the next character. Eighty
    // characters in a full-width window leave the cursor on the next line, and a "\n" after them
    // ends that line too.
    if (++screen_.CursorX > winX2_)
        LineEnd();
}

void TConsole::LineEnd()
{
    // The backend has to read the row before ScrollUp, which would move its text away when the
    // cursor is on the window's last line.
    if (!held_)
        backend_->LineEnded(screen_, screen_.CursorY);
    screen_.CursorX = winX1_;
    if (screen_.CursorY < winY2_)
        ++screen_.CursorY;
    else
        ScrollUp();
}

void TConsole::ScrollUp()
{
    // Going from top to bottom, each row is copied up before it is overwritten. In a window of one
    // line nothing is copied and the line is just blanked.
    for (int y = winY1_; y < winY2_; ++y)
        for (int x = winX1_; x <= winX2_; ++x)
            CellAt(x, y) = CellAt(x, y + 1);
    FillBlanks(winX1_, winX2_, winY2_);
}

void TConsole::FillBlanks(int x1, int x2, int y)
{
    for (int x = x1; x <= x2; ++x)
        CellAt(x, y) = TCell { ' ', attr_ };
}

void TConsole::PollBackend()
{
    // Drains the backend until it returns a negative number; keys are 0-255, so even 255 stays
    // distinct from "no key".
    for (int key = backend_->PollKey(); key >= 0; key = backend_->PollKey())
        keys_.push_back(static_cast<char>(key));
}

TCell& TConsole::CellAt(int x, int y)
{
    return screen_.Cells[static_cast<std::size_t>((y - 1) * Columns + (x - 1))];
}

TConsole& Con()
{
    static TConsole console;
    return console;
}
