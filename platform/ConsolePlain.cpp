#include "Console.h"

#include "ConsoleCodePage.h"

#include <cerrno>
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

    void LineEnded(const TScreen& screen, int y) override { sink_(TrimmedLine(screen, y)); }
    bool Interactive() const override { return false; }

    // A line begun but not ended is still worth keeping.
    void Stop(const TScreen& screen) override
    {
        if (screen.CursorX > 1)
            sink_(TrimmedLine(screen, screen.CursorY));
    }

private:
    TTextSink sink_;
};

void WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

std::unique_ptr<IConsoleBackend> MakePlainBackend(TTextSink sink)
{
    return std::make_unique<TPlainBackend>(std::move(sink));
}

TTextSink StdoutSink()
{
    return [](const std::string& text) { WriteAll(STDOUT_FILENO, text); };
}
