// The Subtasks page's index of rows by day key: the first row of a key wins,
// whatever order the rows come in, and single rows are added and removed.
#include "modules/tasks/OccurrenceIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using zq::tasks::OccurrenceIndex;
using zq::tasks::s_OccurrenceRow;

namespace {

std::vector<s_OccurrenceRow> RowsOfKeys(const std::vector<std::int64_t>& keys)
{
    std::vector<s_OccurrenceRow> rows(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        rows[i].key = keys[i];
    return rows;
}

// The row a map filled row by row without overwriting would give.
long FirstRowOf(const std::vector<std::int64_t>& keys, std::int64_t key)
{
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return long(i);
    return -1;
}

long Found(const OccurrenceIndex& index, std::int64_t key)
{
    const std::size_t* row = index.Find(key);
    return row ? long(*row) : -1;
}

} // namespace

TEST(OccurrenceIndex, FirstRowOfEveryKeyWins)
{
    const std::vector<std::vector<std::int64_t>> cases = {
        {},
        {7},
        {1, 2, 3, 4},
        {9, 3, 9, 1, 2, 3, 4, 5, 10},  // overrides out of order, one day twice, then the days in order
        {5, 5, 5},
        {0, 4, 0, 1, 2, 3},             // key 0 (a null date) is a key like any other
        {4, 3, 2, 1},
    };
    for (const auto& keys : cases) {
        SCOPED_TRACE(::testing::PrintToString(keys));
        OccurrenceIndex index;
        index.Rebuild(RowsOfKeys({100, 200}));
        index.Rebuild(RowsOfKeys(keys));
        for (std::int64_t key = -1; key <= 11; ++key)
            EXPECT_EQ(Found(index, key), FirstRowOf(keys, key)) << "key " << key;
        EXPECT_EQ(Found(index, 100), -1) << "nothing of the previous rows is kept";
    }
}

TEST(OccurrenceIndex, AddKeepsAHeldKeyAndEraseRemovesOne)
{
    OccurrenceIndex index;
    index.Rebuild(RowsOfKeys({30, 10, 20}));
    index.Add(10, 7);
    EXPECT_EQ(Found(index, 10), 1) << "a held key keeps its row";
    index.Add(15, 8);
    index.Add(40, 9);
    index.Add(5, 10);
    EXPECT_EQ(Found(index, 15), 8);
    EXPECT_EQ(Found(index, 40), 9);
    EXPECT_EQ(Found(index, 5), 10);
    index.Erase(20);
    index.Erase(99);
    EXPECT_EQ(Found(index, 20), -1);
    EXPECT_EQ(Found(index, 30), 0);
    EXPECT_EQ(Found(index, 15), 8);
    index.Add(20, 11);
    EXPECT_EQ(Found(index, 20), 11);
}
