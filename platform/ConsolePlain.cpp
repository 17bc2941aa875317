#include "Console.h"

#include "ConsoleCodePage.h"
#include "WriteAll.h"

#include <cerrno>
#include <map>
#include <unistd.h>

namespace {

std::string TrimmedLine(const TScreen& screen, int y)
{
    std::string text = screen.LineText(y);
    text.erase(text.find_last_not_of(' ') + 1);
    return CodePageToUtf8(text) + "\n";
}

// Standard output that is no terminal: only completed lines are written, so a text rewritten in
// place (a countdown) gives one line, and no key ever arrives.
class TPlainBackend final : public IConsoleBackend {
public:
    explicit TPlainBackend(TTextSink sink)
        : sink_(std::move(sink))
    {
    }

    void LineEnded(const TScreen& screen, int y) override { Emit(TrimmedLine(screen, y)); }

    void LinesDrawn(const TScreen& screen, int first, int last) override
    {
        for (int y = first; y <= last; ++y) {
            std::string line = TrimmedLine(screen, y);
            std::string& shown = drawn_[y];
            if (line != shown) {
                Emit(line);
                shown = std::move(line);
            }
        }
    }

    bool OutputLost() const override { return lost_; }
    bool Interactive() const override { return false; }

    // A line begun but not ended is still worth keeping.
    void Stop(const TScreen& screen) override
    {
        if (screen.CursorX > 1)
            Emit(TrimmedLine(screen, screen.CursorY));
    }

private:
    void Emit(const std::string& text)
    {
        if (!lost_ && !sink_(text))
            lost_ = true;
    }

    TTextSink sink_;
    std::map<int, std::string> drawn_; // by screen line: the text last written as drawn complete
    bool lost_ = false;
};

bool WriteText(int fd, const std::string& text)
{
    return WriteAll(fd, text.data(), text.size()) == 0;
}

} // namespace

std::unique_ptr<IConsoleBackend> MakePlainBackend(TTextSink sink)
{
    return std::make_unique<TPlainBackend>(std::move(sink));
}

TTextSink StdoutSink()
{
    return [](const std::string& text) { return WriteText(STDOUT_FILENO, text); };
}
