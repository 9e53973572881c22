/*
 * Gives the two widget views prepared entries and reads back what they display: rows, captions,
 * sizes, thumbnails and links. An entry replaces the previous one, so several tests pass a few
 * through the same view. Tests that click or measure positions show the window and wait for it
 * first; the others read a view that was never shown. The fitting of one line of text is tested on
 * its own, without a view.
 */
#include "WidgetsFixture.h"

#include "CleanupWidgetView.h"
#include "DownloadRow.h"
#include "LatestDownloadsView.h"
#include "OneLineLabel.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

using WidgetViewsTest = WidgetsFixture;

QStringList rowNames(const LatestDownloadsView &view)
{
    QStringList names;
    for (const DownloadRow *row : view.rows())
        names.append(row->name());
    return names;
}

TEST_F(WidgetViewsTest, EachFamilyShowsItsNumberOfRows)
{
    struct Case
    {
        WidgetFamily family;
        int downloads;
        // The smaller of the number of downloads and the family's limit, which is 3 for medium and
        // 7 for large: 8 downloads give 3 or 7 rows, 2 give 2 in both.
        int rows;
    };
    const QList<Case> cases = {
        {WidgetFamily::medium, 8, 3}, {WidgetFamily::large, 8, 7}, {WidgetFamily::medium, 2, 2},
        {WidgetFamily::large, 2, 2},  {WidgetFamily::medium, 3, 3}, {WidgetFamily::large, 7, 7},
    };
    for (const Case &c : cases) {
        LatestDownloadsView view(c.family);
        view.showEntry(entry(record(c.downloads)));
        const QStringList names = rowNames(view);
        // Stops here on a wrong count, because the loop below indexes up to the expected one.
        ASSERT_EQ(names.size(), c.rows) << c.downloads;
        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ(names[i], QStringLiteral("Download %1.pdf").arg(i + 1));
        EXPECT_EQ(view.emptyText(), nullptr);
        EXPECT_EQ(view.size(), familySize(c.family));
    }
}

TEST_F(WidgetViewsTest, ThePlaceholdersRowsAreAllShownInOrder)
{
    const VantrelloProvider provider([] { return kNow; });
    LatestDownloadsView view(WidgetFamily::medium);
    view.showEntry(provider.placeholder());
    EXPECT_EQ(rowNames(view), (QStringList{"Invoice October.pdf", "Screenshot.png", "Design v2.fig"}));
    // All sample downloads have the path "/", so their rows share one link.
    for (const DownloadRow *row : view.rows())
        EXPECT_EQ(row->link().toEncoded(), QByteArray("vantrello://reveal?path=/"));
}

TEST_F(WidgetViewsTest, TheCaptionNamesTheSourceWhenThereIsOne)
{
    LatestDownloadsView view(WidgetFamily::large);
    view.showEntry(entry(record(2)));
    ASSERT_EQ(view.rows().size(), 2);
    // The first download has a source, which is joined to the age by a dot. The second has none
    // and shows the age alone, without a leftover separator.
    EXPECT_EQ(view.rows()[0]->caption(), QStringLiteral("example.com · 1 hour ago"));
    EXPECT_EQ(view.rows()[1]->caption(), QStringLiteral("2 hours ago"));
}

TEST_F(WidgetViewsTest, RowsOpenTheRevealLinkOfTheirDownload)
{
    SharedData data = record(3);
    // Holds characters with a meaning of their own in a link. Left bare, "&" would end the path
    // and "#" would start a fragment, so they must come out as %26 and %23, the space as %20, "+"
    // as %2B and "%" as %25. The slashes stay.
    data.downloads[1].path = QStringLiteral("/home/me/Downloads/a&b #2 +x%.pdf");
    LatestDownloadsView view(WidgetFamily::medium);
    view.showEntry(entry(data));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy opened(&view, &WidgetView::linkActivated);
    QTest::mouseClick(view.rows()[1], Qt::LeftButton, {}, view.rows()[1]->rect().center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toUrl().toEncoded(),
              QByteArray("vantrello://reveal?path=/home/me/Downloads/a%26b%20%232%20%2Bx%25.pdf"));
}

TEST_F(WidgetViewsTest, ThumbnailsComeOnlyFromTheThumbsFolder)
{
    // Six downloads fit into the large family's seven rows, so each thumbnail case below gets a
    // row of its own.
    SharedData data = record(6);
    const QString good = plantThumb(QStringLiteral("0123456789abcdef0123.png"), Qt::red);
    data.downloads[0].thumb = good;
    data.downloads[1].thumb = QStringLiteral("ffffffffffffffffffff.png"); // deleted by now
    // Names that are not thumbnail names are never read, even when such a
    // file exists.
    plantThumb(QStringLiteral("0123456789ABCDEF0123.png"), Qt::blue);
    data.downloads[2].thumb = QStringLiteral("0123456789ABCDEF0123.png");
    m_home.createFile(QStringLiteral("outside.png"));
    plantThumb(QStringLiteral("../outside.png"), Qt::green);
    data.downloads[3].thumb = QStringLiteral("../outside.png");
    // A link into the folder is not followed.
    const QString target = plantThumb(QStringLiteral("aaaaaaaaaaaaaaaaaaaa.png"), Qt::yellow);
    ASSERT_TRUE(QFile::link(*SharedData::thumbsFolderPath() + QStringLiteral("/") + target,
                            *SharedData::thumbsFolderPath() + QStringLiteral("/bbbbbbbbbbbbbbbbbbbb.png")));
    data.downloads[4].thumb = QStringLiteral("bbbbbbbbbbbbbbbbbbbb.png");
    // A file that is no image.
    QFile junk(*SharedData::thumbsFolderPath() + QStringLiteral("/cccccccccccccccccccc.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a png");
    junk.close();
    data.downloads[5].thumb = QStringLiteral("cccccccccccccccccccc.png");

    LatestDownloadsView view(WidgetFamily::large);
    view.showEntry(entry(data));
    // In the order of the downloads: only the first has a thumbnail that can be used. The others
    // must still show some picture of the same size, so that the rows stay aligned.
    const QList<bool> shown = {true, false, false, false, false, false};
    ASSERT_EQ(view.rows().size(), shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(view.rows()[i]->showsThumbnail(), shown[i]) << i;
        EXPECT_EQ(view.rows()[i]->icon()->size(), QSize(30, 30)) << i;
        EXPECT_FALSE(view.rows()[i]->icon()->pixmap().isNull()) << i;
    }
    // Scaled to fit with its aspect ratio: 256 × 192 becomes 30 × 22.5.
    const QPixmap thumb = view.rows()[0]->icon()->pixmap();
    // A pixmap counts device pixels; dividing by the ratio gives the size in the layout. The
    // height may be off by one because 22.5 has to become whole pixels.
    EXPECT_EQ(qRound(thumb.width() / thumb.devicePixelRatio()), 30);
    EXPECT_NEAR(thumb.height() / thumb.devicePixelRatio(), 22.5, 1);
}

TEST_F(WidgetViewsTest, NoDownloadsShowsTheHintBetweenHeaderAndBottom)
{
    LatestDownloadsView view(WidgetFamily::medium);
    view.showEntry(entry(SharedData::empty()));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_NE(view.emptyText(), nullptr);
    EXPECT_EQ(view.emptyText()->text(), QStringLiteral("Open Vantrello to see your downloads here."));
    EXPECT_TRUE(view.rows().isEmpty());
    // In the middle of the height the header leaves.
    const QRect text = view.emptyText()->geometry();
    // The gaps above and below the hint. The one above includes the header, so for a hint centred
    // in the remaining height the difference is the room the header takes: gaps of 74 and 50 would
    // mean 24.
    const int top = text.top() - view.contentsRect().top();
    const int bottom = view.contentsRect().bottom() - text.bottom();
    EXPECT_GT(top, bottom);
    EXPECT_LT(top - bottom, 40);

    // A later entry with downloads replaces the hint.
    view.showEntry(entry(record(1)));
    EXPECT_EQ(view.emptyText(), nullptr);
    EXPECT_EQ(rowNames(view), QStringList{"Download 1.pdf"});
}

TEST_F(WidgetViewsTest, CleanupWidgetShowsSizesAndOpensTheCleanupPage)
{
    CleanupWidgetView view;
    EXPECT_EQ(view.size(), familySize(WidgetFamily::small));
    // A record without downloads still carries its sizes and file count, which are all this widget
    // shows.
    view.showEntry(entry(record(0)));
    EXPECT_EQ(view.reclaimable()->text(), QStringLiteral("3.45 GB"));
    EXPECT_EQ(view.freedText()->text(), QStringLiteral("could be freed"));
    EXPECT_EQ(view.totals()->text(), QStringLiteral("12,400 files · 48 GB"));

    view.showEntry(entry(SharedData::empty()));
    EXPECT_EQ(view.reclaimable()->text(), QStringLiteral("Zero KB"));
    EXPECT_EQ(view.totals()->text(), QStringLiteral("0 files · Zero KB"));

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy opened(&view, &WidgetView::linkActivated);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, 20));
    // Clicks the label itself, to show that text lying on the widget does not swallow the click.
    // The cast is needed because totals() gives a const pointer and mouseClick takes a mutable
    // one.
    QTest::mouseClick(const_cast<OneLineLabel *>(view.totals()), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0][0].toUrl().toEncoded(), QByteArray("vantrello://cleanup"));
    EXPECT_EQ(opened[1][0].toUrl().toEncoded(), QByteArray("vantrello://cleanup"));
}

TEST_F(WidgetViewsTest, AWideSizeShrinksToSixtyPercentBeforeItIsCut)
{
    QFont font;
    font.setPixelSize(26);
    font.setBold(true);
    const QString text = QStringLiteral("3.45 GB");
    // Measured with the font in use, so the widths below keep their proportions whatever font is
    // installed.
    const int natural = QFontMetrics(font).horizontalAdvance(text);

    const FittedLine roomy = fitOneLine(text, font, natural + 10, 0.6);
    EXPECT_EQ(roomy.font.pixelSize(), 26);
    EXPECT_EQ(roomy.text, text);

    // Three quarters of the width needs about 19.5 pixels (26 × 0.75), which is above the lower
    // limit of 16, so shrinking is enough and the text stays whole.
    const FittedLine tighter = fitOneLine(text, font, natural * 3 / 4, 0.6);
    EXPECT_LT(tighter.font.pixelSize(), 26);
    EXPECT_GE(tighter.font.pixelSize(), 16);
    EXPECT_EQ(tighter.text, text);

    // A third of the width would need a font of about 9 pixels. Shrinking stops at the limit, and
    // the text is cut and ends in an ellipsis.
    const FittedLine cut = fitOneLine(text, font, natural / 3, 0.6);
    EXPECT_EQ(cut.font.pixelSize(), 16); // 60 % of 26, rounded up to a whole pixel
    EXPECT_NE(cut.text, text);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026)));
}

} // namespace
