// The main loop's order of the event table.
#include "MainLoopFixture.h"

#include "UEventTable.h"

namespace {

struct TEventSpec {
    std::string Name;
    TDateTime Next;
    bool SemOnly = false;
};

void SetEvents(TEventTable& events, const std::vector<TEventSpec>& specs)
{
    std::array<std::unique_ptr<TEvent>, MaxEvents + 1> table;
    for (size_t i = 0; i < specs.size(); ++i) {
        auto e = std::make_unique<TEvent>();
        e->Name = specs[i].Name;
        e->EDateTime = specs[i].Next;
        e->RunSemOnly = specs[i].SemOnly;
        table[i + 1] = std::move(e);
    }
    events.Replace(std::move(table), static_cast<int>(specs.size()));
}

std::vector<std::string> TableOrder(const TEventTable& events)
{
    std::vector<std::string> names;
    for (int i = 1; i <= events.Count(); ++i)
        names.push_back(events.At(i).Name);
    return names;
}

struct TSortCase {
    const char* Title;
    std::vector<TEventSpec> Events;
    std::vector<std::string> Expected;
};

class SortEventsTest : public MainLoopTest, public ::testing::WithParamInterface<TSortCase> { };

TEST_P(SortEventsTest, OrdersTheTable)
{
    SetEvents(daemon_.EventTable, GetParam().Events);
    SortEvents(daemon_.EventTable);
    EXPECT_EQ(TableOrder(daemon_.EventTable), GetParam().Expected);
}

// The fixture's clock stands at 20 March 2024, 10:00.
INSTANTIATE_TEST_SUITE_P(Cases, SortEventsTest,
    ::testing::Values(TSortCase { "EqualStartsAsTheSelectionSortLeavesThem",
                          { { "late", Today(12, 0) }, { "early1", Today(11, 0) }, { "early2", Today(11, 0) } },
                          { "early2", "early1", "late" } },
        TSortCase { "AscendingByNextStart", { { "c", Today(13, 0) }, { "a", Today(10, 30) }, { "b", Today(11, 15) } },
            { "a", "b", "c" } },
        TSortCase { "AllSemaphoreOnlyLeftAsSortedAfterOneTurn",
            { { "s2", Today(12, 0), true }, { "s1", Today(11, 0), true }, { "s3", Today(13, 0), true } },
            { "s1", "s2", "s3" } },
        TSortCase { "SemaphoreOnlyFirstTurnsToTheBack", { { "timed", Today(12, 0) }, { "semonly", -1.0, true } },
            { "timed", "semonly" } },
        TSortCase { "AllInThePastLeftAsSortedAfterOneTurn", { { "nine", Today(9, 0) }, { "eight", Today(8, 0) } },
            { "eight", "nine" } },
        TSortCase { "PastStartsTurnToTheBack",
            { { "later", Today(12, 0) }, { "past", Today(9, 0) }, { "soon", Today(11, 0) } },
            { "soon", "later", "past" } },
        TSortCase { "AllAtMidnightNeverReordered",
            { { "m1", EncodeDate(2024, 3, 22) }, { "m2", EncodeDate(2024, 3, 21) }, { "unset", -1.0 } },
            { "m1", "m2", "unset" } },
        TSortCase { "SingleEventUnchanged", { { "only", Today(9, 0) } }, { "only" } }),
    [](const auto& param) { return std::string(param.param.Title); });

TEST_F(MainLoopTest, RotateMovesTheFirstToTheEnd)
{
    SetEvents(daemon_.EventTable, { { "a", 1.0 }, { "b", 2.0 }, { "c", 3.0 } });
    daemon_.EventTable.Rotate();
    EXPECT_EQ(TableOrder(daemon_.EventTable), (std::vector<std::string> { "b", "c", "a" }));
    daemon_.EventTable.Swap(1, 3);
    EXPECT_EQ(TableOrder(daemon_.EventTable), (std::vector<std::string> { "a", "c", "b" }));
}

} // namespace
