/*
 * Checks that a label which shortens its text asks for a new layout only when the text needs
 * different room, and that the shortened text keeps its start. An event filter on the window
 * counts the layout requests, which arrive as posted events, so each step sends those before it
 * reads the count.
 */
#include "Vantrello/app/shell/ElidedLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts the layout requests that reach a window.
class LayoutRequests : public QObject
{
public:
    explicit LayoutRequests(QWidget *window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        // Returning false lets the window still handle the event; the filter only counts.
        return false;
    }
};

} // namespace

// A count that changes many times a second must not lay out the window each
// time: only a text that needs more or less room does.
TEST(ElidedLabel, ANewTextOfTheSameExtentOnlyRepaints)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new ElidedLabel(QStringLiteral("Reading text 12/21"), Qt::ElideRight, &window);
    layout->addWidget(label);
    window.show();
    // Showing the window posts layout requests of its own. They are sent before the counter is
    // installed, so that it starts from a settled window.
    QCoreApplication::sendPostedEvents();
    LayoutRequests requests(&window);

    // The same characters in another order take the same width.
    label->setText(QStringLiteral("Reading text 21/12"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(label->text(), QStringLiteral("Reading text 21/12"));

    const int before = label->sizeHint().width();
    label->setText(QStringLiteral("Reading text 21,000/120,000"));
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(requests.count, 1);
    EXPECT_GT(label->sizeHint().width(), before);
}

TEST(ElidedLabel, ShortensWhatDoesNotFitKeepingItsStart)
{
    QWidget window;
    auto *label = new ElidedLabel(QStringLiteral("Reading text 21,000/120,000"), Qt::ElideRight, &window);
    // Half the preferred width cannot hold the whole text, whatever the font.
    label->resize(label->sizeHint().width() / 2, label->sizeHint().height());
    const QString shown = label->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << qPrintable(shown);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Read"))) << qPrintable(shown);
    EXPECT_LT(shown.size(), label->text().size());
}
