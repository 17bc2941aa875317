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

TEvent::TEvent()
{
    RunOnDays.fill(true);
    RunOnDays[0] = false;
}

void InitColorList(TSetup& setup)
{
    setup.ColorList.assign(ColorNames.begin(), ColorNames.end());
}
