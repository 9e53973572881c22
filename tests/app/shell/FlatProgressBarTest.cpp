#include "Vantrello/app/shell/FlatProgressBar.h"

#include "app/PaletteScreenshots.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>

namespace {

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
}

// The columns of the bar's middle row painted in the highlight colour.
struct Filled
{
    int first = -1;
    int count = 0;
};

Filled filledColumns(FlatProgressBar &bar)
{
    const QImage image = bar.grab().toImage();
    const QColor highlight = bar.palette().color(QPalette::Highlight);
    Filled filled;
    for (int x = 0; x < image.width(); ++x) {
        if (near(image.pixelColor(x, image.height() / 2), highlight)) {
            if (filled.first < 0)
                filled.first = x;
            ++filled.count;
        }
    }
    return filled;
}

TEST(FlatProgressBar, FillsItsShareOfTheTrackFromTheStartEdge)
{
    struct Case
    {
        const char *label;
        int minimum, maximum, value;
        Qt::LayoutDirection direction;
        bool inverted;
        int filled;     // columns, of 200
        bool fromRight;
    };
    const Case cases[] = {
        {"before the first value", 0, 1000, -1, Qt::LeftToRight, false, 0, false},
        {"at the start", 0, 1000, 0, Qt::LeftToRight, false, 0, false},
        {"half", 0, 1000, 500, Qt::LeftToRight, false, 100, false},
        {"done", 0, 1000, 1000, Qt::LeftToRight, false, 200, false},
        {"a range that does not start at zero", 10, 20, 15, Qt::LeftToRight, false, 100, false},
        {"the whole range of int", INT_MIN, INT_MAX, 0, Qt::LeftToRight, false, 100, false},
        {"a first step keeps its rounded ends", 0, 1000, 1, Qt::LeftToRight, false, 8, false},
        {"right to left", 0, 4, 1, Qt::RightToLeft, false, 50, true},
        {"inverted", 0, 4, 1, Qt::LeftToRight, true, 50, true},
        {"inverted right to left", 0, 4, 1, Qt::RightToLeft, true, 50, false},
        {"busy, without a range", 0, 0, 0, Qt::LeftToRight, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        FlatProgressBar bar;
        bar.resize(200, 8);
        bar.setLayoutDirection(c.direction);
        bar.setInvertedAppearance(c.inverted);
        bar.setRange(c.minimum, c.maximum);
        if (c.value >= c.minimum)
            bar.setValue(c.value);
        const Filled filled = filledColumns(bar);
        // Antialiased ends blend a column on either side.
        EXPECT_NEAR(filled.count, c.filled, 2);
        if (c.filled > 0 && c.filled < 200) {
            EXPECT_NEAR(filled.first, c.fromRight ? 200 - c.filled : 0, 2);
        }
    }
}

// A new value is painted with the window's next paint: painting at once
// would also paint everything else of the window waiting for a paint (a
// whole list, say), once per value, which a quickly moving bar turned into
// one paint of the window per step.
TEST(FlatProgressBar, ANewValueWaitsForTheWindowsNextPaint)
{
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new FlatProgressBar(&window);
    layout->addWidget(bar);
    bar->setRange(0, 10);
    window.resize(300, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    bar->installEventFilter(&counter);
    for (int value = 1; value <= 5; ++value) {
        bar->setValue(value);
        EXPECT_EQ(counter.paints, 0) << value;
    }
    // Then once, at the value it reached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_NEAR(filledColumns(*bar).count, bar->width() / 2, 2);
}

// A tall bar keeps its thin line, centred; the track shows around the fill
// against the window in a light and a dark palette. Written as
// screenshots/progress-light.png and progress-dark.png for reviewers.
TEST(FlatProgressBar, ReadsAsAThinTrackInLightAndDarkPalettes)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QList<FlatProgressBar *> bars;
    for (const int percent : {0, 30, 100}) {
        auto *bar = new FlatProgressBar(&window);
        bar->setRange(0, 100);
        bar->setValue(percent);
        layout->addWidget(bar);
        bars.append(bar);
    }
    window.resize(320, 120);
    window.show();
    grabInLightAndDark(QStringLiteral("progress"), [&]() -> QWidget * { return &window; });
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setSessionPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        FlatProgressBar *bar = bars[1];
        ASSERT_GT(bar->height(), 12);
        const QImage image = bar->grab().toImage();
        const int middle = bar->height() / 2;
        const QColor window = bar->palette().color(QPalette::Window);
        const QColor track = image.pixelColor(bar->width() * 3 / 4, middle);
        EXPECT_TRUE(near(image.pixelColor(bar->width() / 10, middle), bar->palette().color(QPalette::Highlight)));
        EXPECT_FALSE(near(track, window));
        EXPECT_GT(std::abs(track.lightness() - window.lightness()), 12);
        // Nothing drawn above or below the line.
        EXPECT_TRUE(near(image.pixelColor(bar->width() / 10, 0), window));
        EXPECT_TRUE(near(image.pixelColor(bar->width() * 3 / 4, bar->height() - 1), window));
    }
    setSessionPalette(QApplication::style()->standardPalette());
}

} // namespace
