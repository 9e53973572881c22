#include "Vantrello/app/shell/StripScroll.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Turns the wheel over the strip by `notches` (positive: down) and says
// whether the strip took the turn (an ignored turn scrolls the page).
bool turnWheel(StripScroll &strip, int notches)
{
    const QPointF at = strip.viewport()->rect().center();
    QWheelEvent event(at, strip.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip.viewport(), &event);
    return event.isAccepted();
}

TEST(StripScroll, TheOrdinaryWheelReachesEveryCardAndThenScrollsThePage)
{
    QWidget page;
    auto *layout = new QHBoxLayout(&page);
    auto *strip = new StripScroll(&page);
    layout->addWidget(strip);
    auto *row = new QWidget;
    auto *cards = new QHBoxLayout(row);
    QList<QLabel *> labels;
    for (int i = 1; i <= 40; ++i) {
        labels.append(new QLabel(QStringLiteral("Project %1").arg(i), row));
        labels.last()->setFixedSize(120, 50);
        cards->addWidget(labels.last());
    }
    strip->setRow(row);
    page.resize(500, 200);
    page.show();
    QApplication::processEvents();

    // More follows at the right; nothing before.
    EXPECT_FALSE(strip->moreBefore());
    EXPECT_TRUE(strip->moreAfter());
    // The row's full height shows beside the scroll bar.
    EXPECT_GE(strip->viewport()->height(), row->sizeHint().height());

    // An upward turn at the start is the page's.
    EXPECT_FALSE(turnWheel(*strip, -1));
    int turns = 0;
    while (turnWheel(*strip, 1))
        ASSERT_LT(++turns, 200);
    EXPECT_GT(turns, 1);
    EXPECT_TRUE(strip->moreBefore());
    EXPECT_FALSE(strip->moreAfter());
    // The last card is in view.
    const QRect last(labels.last()->mapTo(strip->viewport(), QPoint()), labels.last()->size());
    EXPECT_TRUE(strip->viewport()->rect().contains(last));
    // And back to the first.
    while (turnWheel(*strip, -1))
        ASSERT_LT(++turns, 400);
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 0);
}

TEST(StripScroll, ARowThatFitsLeavesTheWheelToThePage)
{
    StripScroll strip;
    auto *row = new QLabel(QStringLiteral("one card"));
    strip.setRow(row);
    strip.resize(500, strip.height());
    strip.show();
    QApplication::processEvents();
    EXPECT_FALSE(strip.moreAfter());
    EXPECT_FALSE(turnWheel(strip, 1));
}

} // namespace
