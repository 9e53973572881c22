#pragma once

#include <QList>

// How wide the columns of a table are, from what their texts need and the
// width there is. Plain arithmetic, no widgets.
struct ColumnNeed
{
    int content = 0;      // the width its widest text (or its header) needs
    int minimum = 0;      // the narrowest it may become when the width is short
    bool fills = false;   // takes the width left over (a name column)
    bool droppable = false; // may be left out when even the minimums do not fit
};

// The widths of `columns` within `available`: each column as wide as its
// content, the filling columns sharing what is left. When the width is short,
// the filling columns give up width first, then the others (in proportion to
// what they can give), never below their minimums; a column whose minimum is
// its content (a date) is never cut. When even the minimums do not fit, the
// droppable columns are left out (width 0), the last first; when that is not
// enough either, the columns keep their minimums and the table scrolls.
QList<int> fitColumns(const QList<ColumnNeed> &columns, int available);
