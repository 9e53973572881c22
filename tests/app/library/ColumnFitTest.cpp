#include "Vantrello/app/library/ColumnFit.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Name (fills, at least 180), kind (80 to 140), size (70), date (190) and
// source (80 to 120), as a file table measures them.
QList<ColumnNeed> fileColumns()
{
    return {{0, 180, true, false}, {140, 80, false, true}, {70, 70, false, false}, {190, 190, false, false},
            {120, 80, false, true}};
}

TEST(ColumnFit, DatesKeepTheirWidthWhileOtherColumnsHaveRoom)
{
    struct Case
    {
        int available;
        QList<int> widths;
    };
    const QList<Case> cases{
        // Room to spare: everything whole, the name takes the rest.
        {1000, {480, 140, 70, 190, 120}},
        // Just enough for all contents with the name at its minimum.
        {700, {180, 140, 70, 190, 120}},
        // Short: kind and source give in proportion, size and date stay.
        {640, {180, 104, 70, 190, 96}},
        // Shorter than all minimums: the source goes (the kind gives what is
        // still short), then the kind.
        {560, {180, 120, 70, 190, 0}},
        {450, {190, 0, 70, 190, 0}},
        // Not even that fits: the minimums stand and the table scrolls.
        {300, {180, 0, 70, 190, 0}},
    };
    for (const Case &c : cases) {
        const QList<int> widths = fitColumns(fileColumns(), c.available);
        EXPECT_EQ(widths, c.widths) << c.available;
        if (std::accumulate(c.widths.begin(), c.widths.end(), 0) >= c.available)
            continue;
        EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.available) << c.available;
    }
}

// Two filling columns (one with text it would like whole) beside a column
// that may shrink a little: the spare is shared, the odd points going to
// the later one; a shortfall comes from the filling column's own text first.
TEST(ColumnFit, FillingColumnsShareTheSpareAndGiveFirst)
{
    const QList<ColumnNeed> columns{{150, 100, true, false}, {0, 60, true, false}, {50, 40, false, false}};
    const QList<std::pair<int, QList<int>>> cases{
        {271, {155, 66, 50}},
        {260, {150, 60, 50}},
        {230, {120, 60, 50}},
        // The filling column down to its minimum, the other to its own.
        {200, {100, 60, 40}},
        // Nothing may go: the minimums stand.
        {195, {100, 60, 40}},
    };
    for (const auto &[available, widths] : cases)
        EXPECT_EQ(fitColumns(columns, available), widths) << available;
}

} // namespace
