// One UTF-8 character read at a place, and written back.
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Text serves twice: as the input and, for a well-formed row, as the exact bytes AppendUtf8 must
// give back. Char is compared only when Length is not 0.
struct TSequenceCase {
    const char* Name;
    std::string Text;
    std::size_t Length; // 0: not a well-formed sequence
    char32_t Char;
};

TEST(Utf8, ReadsOneWellFormedSequenceAndRefusesTheRest)
{
    // The refused rows sit close to valid ones: F4 8F BF BF is the last character, F4 90 80 80 the
    // first value past it. The overlong rows both spell 0x2F, which fits in one byte. In the last
    // row the literal is split because a hex escape would swallow the following "a" as another
    // digit.
    const TSequenceCase cases[] = {
        { "ascii", "a", 1, U'a' },
        { "two bytes", "\xC3\xBC", 2, U'\u00FC' },
        { "three bytes", "\xE2\x82\xAC", 3, U'\u20AC' },
        { "four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600' },
        { "the last character", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF' },
        { "Latin-1 byte", "\xFC", 0, 0 },
        { "stray continuation", "\x80", 0, 0 },
        { "overlong two bytes", "\xC0\xAF", 0, 0 },
        { "overlong three bytes", "\xE0\x80\xAF", 0, 0 },
        { "surrogate", "\xED\xA0\x80", 0, 0 },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0 },
        { "cut off by the end", "\xE2\x82", 0, 0 },
        { "continuation missing",
            "\xE2"
            "a\xAC",
            0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        char32_t ch = 0;
        EXPECT_EQ(Utf8SequenceAt(c.Text, 0, ch), c.Length);
        if (c.Length != 0) {
            EXPECT_EQ(ch, c.Char);
            std::string written;
            AppendUtf8(written, ch);
            EXPECT_EQ(written, c.Text);
        }
    }
}

TEST(Utf8, ReadsAtThePlaceGiven)
{
    const std::string text = "x\xC3\xBCy";
    char32_t ch = 0;
    EXPECT_EQ(Utf8SequenceAt(text, 1, ch), 2u);
    EXPECT_EQ(ch, U'\u00FC');
    // Place 2 is the continuation byte BC, inside the character.
    EXPECT_EQ(Utf8SequenceAt(text, 2, ch), 0u);
    EXPECT_EQ(Utf8SequenceAt(text, text.size(), ch), 0u);
}

} // namespace
