#include "udef.h"

const std::array<const char*, 16> ColorNames = {
    "Black",
    "Blue",
    "Green",
    "Cyan",
    "Red",
    "Magenta",
    "Brown",
    "LightGray",
    "DarkGray",
    "LightBlue",
    "LightGreen",
    "LightCyan",
    "LightRed",
    "LightMagenta",
    "Yellow",
    "White",
};

std::string CutText(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t cut = limit;
    // Back over the continuation bytes (10xxxxxx) of a character that the limit would split.
    auto continuation = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    // Cutting "aé" (61 C3 A9) to 2 bytes finds A9 at position 2, steps back to C3 and leaves "a".
    for (int back = 0; back < 3 && cut > 0 && continuation(cut); ++back)
        --cut;
    // Still a continuation byte after three steps means malformed UTF-8, so the plain byte limit
    // applies.
    if (cut > 0 && continuation(cut))
        cut = limit;
    return text.substr(0, cut);
}

namespace vkdsetup {

TEvent::TEvent()
{
    RunOnDays.fill(true);
    RunOnDays[0] = false;
}

} // namespace vkdsetup

void InitColorList(TSetup& setup)
{
    setup.ColorList.assign(ColorNames.begin(), ColorNames.end());
}
