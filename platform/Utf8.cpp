/*
 * Decodes and encodes single UTF-8 characters. LeadByte turns the first byte into a length, its
 * payload bits and the smallest value that length may hold; Utf8SequenceAt then adds six bits per
 * continuation byte and range-checks the result, while AppendUtf8 splits a character back into the
 * same layout.
 */
#include "Utf8.h"

namespace {

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

struct TSequenceStart {
    std::size_t Length; // 0: no lead byte
    char32_t Bits;
    char32_t Smallest; // shorter forms of a character are not well-formed
};

TSequenceStart LeadByte(unsigned char lead)
{
    if (lead < 0x80)
        return { 1, lead, 0 };
    if ((lead & 0xE0) == 0xC0)
        return { 2, lead & 0x1Fu, 0x80 };
    if ((lead & 0xF0) == 0xE0)
        return { 3, lead & 0x0Fu, 0x800 };
    if ((lead & 0xF8) == 0xF0)
        return { 4, lead & 0x07u, 0x10000 };
    return { 0, 0, 0 };
}

} // namespace

std::size_t Utf8SequenceAt(const std::string& text, std::size_t pos, char32_t& ch)
{
    if (pos >= text.size())
        return 0;
    const TSequenceStart start = LeadByte(static_cast<unsigned char>(text[pos]));
    // Checked before the loop, so that the reads below stay inside the text.
    if (start.Length == 0 || pos + start.Length > text.size())
        return 0;
    char32_t c = start.Bits;
    for (std::size_t k = 1; k < start.Length; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + k]);
        if (!IsContinuation(b))
            return 0;
        // E2 82 AC grows from 0x2 over 0x82 to 0x20AC, the euro sign.
        c = (c << 6) | (b & 0x3F);
    }
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    // C0 80 decodes to 0, below the 0x80 that a two-byte form needs, so it is refused; ch stays
    // untouched on each failure.
    if (c < start.Smallest || c > 0x10FFFF || surrogate)
        return 0;
    ch = c;
    return start.Length;
}

void AppendUtf8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        // U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}
