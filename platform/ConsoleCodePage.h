// The PC code page of the console's cells, and its conversion to and from UTF-8.
#pragma once

#include <string>

// The Unicode character a cell byte shows; control bytes give 0.
char32_t CodePageToUnicode(unsigned char ch);
// Cell bytes as UTF-8 text; control bytes pass unchanged.
std::string CodePageToUtf8(const std::string& cells);
// Text for the cells: each well-formed UTF-8 sequence becomes one byte of the code page ('?'
// when it has none); any other byte, such as a lone 196, is kept as a code page byte.
std::string Utf8ToCodePage(const std::string& text);
// The code page byte of a Unicode character, or 0 when it has none.
char UnicodeToCodePage(char32_t ch);
