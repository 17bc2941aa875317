// UTF-8 sequences: reading one well-formed character, writing one.
#pragma once

#include <cstddef>
#include <string>

// The length of the well-formed UTF-8 sequence at text[pos] (1 for an ASCII byte) with its
// character in ch; 0 when the bytes there are no such sequence (a stray continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF or cut off by the end).
std::size_t Utf8SequenceAt(const std::string& text, std::size_t pos, char32_t& ch);

// Appends the character's UTF-8 bytes.
void AppendUtf8(std::string& out, char32_t ch);
