// The decimal reader shared by the event-number prompt and the end semaphore.
#include "IntText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(DecimalIntOf, WholeTextOrNothing)
{
    struct TCase {
        std::string Text;
        std::optional<int> Value;
    };
    const std::vector<TCase> cases = {
        { "0", 0 },
        { "42", 42 },
        { "007", 7 },
        { "+3", 3 },
        { "-3", -3 },
        // A '+' may stand before the minus sign; these texts have always been read so.
        { "+-3", -3 },
        { "2147483647", 2147483647 },
        { "-2147483648", -2147483647 - 1 },
        { "2147483648", std::nullopt },
        { "-2147483649", std::nullopt },
        { "", std::nullopt },
        { "+", std::nullopt },
        { "-", std::nullopt },
        { "-+3", std::nullopt },
        { "++3", std::nullopt },
        { " 3", std::nullopt },
        { "3 ", std::nullopt },
        { "3x", std::nullopt },
        { "0x10", std::nullopt },
        { "$10", std::nullopt },
        { "1.5", std::nullopt },
        { std::string("3\0", 2), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalIntOf(c.Text), c.Value) << "\"" << c.Text << "\"";
}

} // namespace
