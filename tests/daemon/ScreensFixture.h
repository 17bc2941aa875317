// Test support for the screen tests: the memory console with pinned colours and a small-screen
// mode, events whose next-start text does not depend on the clock, and screen captures.
#pragma once

#include "DaemonFixture.h"

#include "Console.h"
#include "UDaemon.h"
#include "UScreens.h"
#include "UVelkoBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline std::uint8_t Attr(int foreground, int background, bool blink = false)
{
    return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) | (blink ? 0x80 : 0));
}

inline std::string Trimmed(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Text of a screen line from a column on, trailing blanks removed.
inline std::string TextFrom(int line, int column)
{
    return Trimmed(Con().LineText(line).substr(static_cast<std::size_t>(column - 1)));
}

// The left text, then the right text from the column on (the left text cut there when longer).
inline std::string AtColumn(const std::string& left, int column, const std::string& right)
{
    const std::size_t width = static_cast<std::size_t>(column - 1);
    return (left + std::string(width, ' ')).substr(0, width) + right;
}

inline const std::string kSemOnly = "at no time, on semaphore only.";

class ScreensTest : public DaemonFixture {
protected:
    void SetUp() override
    {
        DaemonFixture::SetUp();
        settings_.TextColor = 7;
        settings_.InfoColor = 14;
        settings_.BackColor = 1;
        settings_.SmallScreen = true;
    }

    void TearDown() override
    {
        clock_.OnSleep(nullptr);
        DaemonFixture::TearDown();
    }

    // Appends a semaphore-only event: its next-start text does not depend on the clock.
    TEvent& AddEvent(const std::string& name)
    {
        TEvent& event = *daemon_.EventTable.Append(std::make_unique<TEvent>());
        event.Name = name;
        event.RunSemOnly = true;
        return event;
    }

    void AddEvents(int count)
    {
        for (int n = 1; n <= count; ++n)
            AddEvent("ev" + std::to_string(n));
    }

    // Screen lines captured at the first pause that shows the text.
    void CaptureWhenShown(const std::string& text)
    {
        clock_.OnSleep([this, text](TTestClock&) {
            if (!captured_ && ScreenShows(text))
                captured_ = ScreenLines();
        });
    }

    // A key typed 100 ms from now, while a wait shows its screen.
    void TypeLater(char key)
    {
        clock_.At(Now() + 100 / 86400000.0, [key] { Con().PushKey(key); });
    }

    void DrawHeaderAndStatus()
    {
        WriteHeader(daemon_.Settings, daemon_.EventTable, daemon_.Log);
        WriteStatus(daemon_.Settings, daemon_.Status, daemon_.EventTable);
    }

    std::optional<std::vector<std::string>> captured_;
};
