// Texts between the files' bytes and the controls: every byte string comes back whole, UTF-8
// shows as its characters, and each other byte as a private-use character of its own.
#include "utext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ControlText, EveryByteStringComesBackWhole)
{
    const std::string cases[] = {
        "",
        "plain /usr/bin/true",
        "m\xfc"
        "ller", // Latin-1
        "\xc3", // a lead byte alone
        "\xc3\xa4 \xe2\x82\xac \xf0\x9f\x98\x80", // two, three and four bytes
        "\xef\x9e\x80\xef\x9f\xbf", // U+F780 and U+F7FF: the characters that stand for bytes
        "\xc0\xaf \xe0\x80\xaf", // overlong
        "\xed\xa0\x80", // a surrogate
        "\xf4\x90\x80\x80", // beyond U+10FFFF
        std::string("a\0b", 3), // NUL
        "\xff\xfe\x80",
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(BytesOfText(TextOfBytes(bytes)), bytes) << testing::PrintToString(bytes);
}

TEST(ControlText, ShowsUtf8AsItsCharactersAndOtherBytesAsPrivateUse)
{
    EXPECT_EQ(TextOfBytes("Gr\xc3\xbc\xc3\x9f"
                          "e \xf0\x9f\x98\x80"),
        QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                          "e \xf0\x9f\x98\x80"));
    EXPECT_EQ(TextOfBytes("m\xfc"), QString("m") + QChar(0xF7FC));
    EXPECT_EQ(TextOfBytes("\xef\x9e\x80"), QString(QChar(0xF7EF)) + QChar(0xF79E) + QChar(0xF780));
    // What a person types goes out as UTF-8; a lone surrogate as U+FFFD.
    EXPECT_EQ(BytesOfText(QString::fromUtf8("\xc3\xa4")), "\xc3\xa4");
    EXPECT_EQ(BytesOfText(QString(QChar(0xD800))), "\xef\xbf\xbd");
}

} // namespace
