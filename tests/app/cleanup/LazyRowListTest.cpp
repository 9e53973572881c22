#include "Vantrello/app/cleanup/LazyRowList.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Rows that take 5 ms each to make, as rows of many tiles do on a busy
// machine; their rows count how often each was made.
struct SlowRows
{
    QHash<qsizetype, int> made;

    LazyRowList::RowFactory factory()
    {
        return [this](qsizetype row, QWidget *parent) {
            QElapsedTimer spent;
            spent.start();
            while (spent.elapsed() < 5) {
            }
            ++made[row];
            return new QWidget(parent);
        };
    }
};

TEST(LazyRowList, ManyRowsComeOverSeveralTurnsTheRowsInViewFirstEachOnce)
{
    LazyRowList list;
    list.resize(400, 600);
    list.show();
    SlowRows rows;
    list.setRows(QList<int>(1000, 100), rows.factory());

    // One turn made the top row and left the rest of the view and its
    // margin to the turns after it.
    EXPECT_NE(list.rowWidget(0), nullptr);
    EXPECT_LT(rows.made.size(), 6);
    // The view (600 px) and the 400 px below it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.rowWidget(10) != nullptr; }, 60000));
    EXPECT_EQ(list.rowWidget(11), nullptr);

    // A jump far down makes the row it lands on at once; rows that left the
    // view and its margin go.
    list.scrollToRow(500);
    EXPECT_NE(list.rowWidget(500), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.rowWidget(496) && list.rowWidget(510); }, 60000));
    EXPECT_EQ(list.rowWidget(511), nullptr);
    EXPECT_EQ(list.rowWidget(0), nullptr);
    for (auto it = rows.made.cbegin(); it != rows.made.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "row " << it.key() << " made twice";

    // Rows appended to a list keep the rows already made.
    QWidget *shown = list.rowWidget(500);
    list.appendRows(QList<int>(10, 100), rows.factory());
    EXPECT_EQ(list.rowWidget(500), shown);
    EXPECT_EQ(list.rowCount(), 1010);
}

} // namespace
