/*
 * Checks the word splitter alone and then together with the two quoting functions. A table fixes
 * what SplitShellWords gives for each text. The two later tests compare a quoted word literally
 * and then split it again, so the quoting and the splitting have to agree on the same rules and
 * the text has to come back unchanged.
 */
#include "ShellWords.h"

#include <gtest/gtest.h>

namespace {

using TWords = std::vector<std::string>;

struct TSplitCase {
    std::string Text;
    std::optional<std::vector<std::string>> Words;
};

class SplitShellWordsTest : public ::testing::TestWithParam<TSplitCase> { };

TEST_P(SplitShellWordsTest, SplitsAsTheShellDoes)
{
    EXPECT_EQ(SplitShellWords(GetParam().Text), GetParam().Words);
}

// An open quote gives no value at all, while blank text gives a list without words; callers can
// tell the two apart.
const auto kUnbalanced = std::nullopt;

// What a backslash does depends on its place. Outside quotes it goes and the next character stays,
// so c:\tools\x.exe becomes c:toolsx.exe, and before a newline both go. Within single quotes it is
// plain text; within double quotes it goes before a quote, a backslash or a dollar sign but stays
// in "a\b". As the very last character it stays too.
INSTANTIATE_TEST_SUITE_P(Table, SplitShellWordsTest,
    ::testing::Values(TSplitCase { "", TWords {} }, TSplitCase { " \t  ", TWords {} },
        TSplitCase { "a b", TWords { "a", "b" } }, TSplitCase { "  a\t\tb  ", TWords { "a", "b" } },
        TSplitCase { "'a  b' c", TWords { "a  b", "c" } }, TSplitCase { "\"a\tb\"", TWords { "a\tb" } },
        TSplitCase { "\"\"", TWords { "" } }, TSplitCase { "''", TWords { "" } },
        TSplitCase { "x \"\" y", TWords { "x", "", "y" } }, TSplitCase { "a\"\"b", TWords { "ab" } },
        TSplitCase { "-f'one two'\"three\"", TWords { "-fone twothree" } }, TSplitCase { "a\\ b", TWords { "a b" } },
        TSplitCase { "\\'", TWords { "'" } }, TSplitCase { "c:\\tools\\x.exe", TWords { "c:toolsx.exe" } },
        TSplitCase { "a\\", TWords { "a\\" } }, TSplitCase { "a\\\nb", TWords { "ab" } },
        TSplitCase { "'a\\b'", TWords { "a\\b" } }, TSplitCase { "\"a\\b\"", TWords { "a\\b" } },
        TSplitCase { "\"a\\\"b\"", TWords { "a\"b" } }, TSplitCase { "\"\\\\\"", TWords { "\\" } },
        TSplitCase { "\"\\$x\"", TWords { "$x" } }, TSplitCase { "\"it's\"", TWords { "it's" } },
        TSplitCase { "'say \"hi\"'", TWords { "say \"hi\"" } },
        TSplitCase { "$HOME *.txt `ls` $(ls) a;b", TWords { "$HOME", "*.txt", "`ls`", "$(ls)", "a;b" } },
        TSplitCase { "it's", kUnbalanced }, TSplitCase { "\"abc", kUnbalanced }, TSplitCase { "'abc\"", kUnbalanced },
        TSplitCase { "\"a\\\"", kUnbalanced }, TSplitCase { "a 'b", kUnbalanced }));

TEST(ShellWord, AnyTextSurvivesTheShellsWordSplittingWhole)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "/etc/velkodar.cfg", "/etc/velkodar.cfg" },
        { "my dir/velkodar.cfg", "'my dir/velkodar.cfg'" },
        { "it's", "'it'\\''s'" },
        { "$HOME;rm x", "'$HOME;rm x'" },
        { "", "''" },
    };
    for (const auto& [text, word] : cases) {
        EXPECT_EQ(ShellWord(text), word) << text;
        // The neighbours -x and -y show that an empty text still takes up a word of its own.
        const auto words = SplitShellWords("-x " + ShellWord(text) + " -y");
        ASSERT_TRUE(words.has_value()) << text;
        EXPECT_EQ(*words, (std::vector<std::string> { "-x", text, "-y" })) << text;
    }
}

TEST(DoubleQuotedShellWord, EscapesWhatStaysSpecialInsideDoubleQuotes)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "Lunch at noon", "\"Lunch at noon\"" },
        { "say \"hi\"", "\"say \\\"hi\\\"\"" },
        { "C:\\temp\\", "\"C:\\\\temp\\\\\"" },
        { "$HOME `ls` it's", "\"\\$HOME \\`ls\\` it's\"" },
        { "two\nlines", "\"two\nlines\"" },
        { "", "\"\"" },
    };
    for (const auto& [text, word] : cases) {
        EXPECT_EQ(DoubleQuotedShellWord(text), word) << text;
        const auto words = SplitShellWords("-b2 " + DoubleQuotedShellWord(text));
        ASSERT_TRUE(words.has_value()) << text;
        EXPECT_EQ(*words, (std::vector<std::string> { "-b2", text })) << text;
    }
}

} // namespace
