#include "Vantrello/app/library/ColumnFit.h"

#include <algorithm>
#include <numeric>

namespace {

// Every shown column as wide as its content, never below its minimum; the
// dropped ones at 0.
QList<int> contentWidths(const QList<ColumnNeed> &columns, const QList<bool> &dropped)
{
    QList<int> widths;
    widths.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        widths.append(dropped[i] ? 0 : std::max(columns[i].content, columns[i].minimum));
    return widths;
}

// The leftover goes to the filling columns in equal shares; the odd points
// end up with the last.
void shareSpare(const QList<ColumnNeed> &columns, const QList<bool> &dropped, QList<int> &widths, int spare)
{
    int filling = 0;
    for (qsizetype i = 0; i < columns.size(); ++i)
        filling += columns[i].fills && !dropped[i] ? 1 : 0;
    for (qsizetype i = 0; i < columns.size() && filling > 0; ++i) {
        if (!columns[i].fills || dropped[i])
            continue;
        const int share = spare / filling;
        widths[i] += share;
        spare -= share;
        --filling;
    }
}

// The filling columns give up width first, in order, down to their
// minimums; returns what is still missing.
int takeFromFilling(const QList<ColumnNeed> &columns, const QList<bool> &dropped, QList<int> &widths, int deficit)
{
    for (qsizetype i = 0; i < columns.size() && deficit > 0; ++i) {
        if (!columns[i].fills || dropped[i])
            continue;
        const int give = std::min(deficit, widths[i] - columns[i].minimum);
        widths[i] -= give;
        deficit -= give;
    }
    return deficit;
}

// The other shown columns give up the rest in proportion to what each can
// give above its minimum, never below it.
void takeInProportion(const QList<ColumnNeed> &columns, const QList<bool> &dropped, QList<int> &widths,
                      int deficit)
{
    const auto shrinkable = [&](qsizetype i) { return !dropped[i] && !columns[i].fills; };
    int giveable = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (shrinkable(i))
            giveable += widths[i] - columns[i].minimum;
    }
    if (deficit <= 0 || giveable <= 0)
        return;
    const int taken = std::min(deficit, giveable);
    int left = taken;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (!shrinkable(i))
            continue;
        const int room = widths[i] - columns[i].minimum;
        // In proportion, rounded up so that the whole amount is taken.
        const int give = std::min({room, left, int((qint64(room) * taken + giveable - 1) / giveable)});
        widths[i] -= give;
        left -= give;
    }
}

// The widths with the dropped columns at 0: content widths, the spare width
// to the filling columns, or a shortfall taken from the filling columns and
// then from the others down to their minimums.
QList<int> fitWithin(const QList<ColumnNeed> &columns, const QList<bool> &dropped, int available)
{
    QList<int> widths = contentWidths(columns, dropped);
    const int spare = available - std::accumulate(widths.cbegin(), widths.cend(), 0);
    if (spare >= 0) {
        shareSpare(columns, dropped, widths, spare);
        return widths;
    }
    const int deficit = takeFromFilling(columns, dropped, widths, -spare);
    takeInProportion(columns, dropped, widths, deficit);
    return widths;
}

} // namespace

QList<int> fitColumns(const QList<ColumnNeed> &columns, int available)
{
    QList<bool> dropped(columns.size(), false);
    for (;;) {
        const QList<int> widths = fitWithin(columns, dropped, available);
        if (std::accumulate(widths.begin(), widths.end(), 0) <= available)
            return widths;
        // Too narrow even at the minimums: the last column that may go goes.
        qsizetype last = columns.size() - 1;
        while (last >= 0 && (!columns[last].droppable || dropped[last]))
            --last;
        if (last < 0)
            return widths;
        dropped[last] = true;
    }
}
