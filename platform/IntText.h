// Whole texts read as integers.
#pragma once

#include <optional>
#include <string_view>

// The int that the whole text writes in decimal: an optional '+', then the digits with an
// optional '-' before them. Nothing for anything else (an empty text, blanks, other signs) and
// for a value outside the int range.
std::optional<int> DecimalIntOf(std::string_view text);
