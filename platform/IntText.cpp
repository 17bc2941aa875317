/*
 * Converts text with from_chars, which skips no blanks and ignores the locale.
 */
#include "IntText.h"

#include <charconv>

std::optional<int> DecimalIntOf(std::string_view text)
{
    // from_chars accepts '-' but no '+', so "+-5" gives -5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}
