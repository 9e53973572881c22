/*
 * Drives the library's tiles, thumbnails and selection bar by painting into images, by sending
 * mouse clicks and by reading back what the shared state then holds. The delegate tests need no
 * library: they build file items in memory and call its static functions, then look at the painted
 * pixels. The tests based on the collection fixture work with its store and its app state. Tiles
 * and bar keep no selection of their own here: a click changes the selection in the app state, and
 * the checks read it from there.
 */
#include "app/CollectionFixture.h"

#include "Vantrello/app/library/FileTile.h"
#include "Vantrello/app/library/GridTileDelegate.h"
#include "Vantrello/app/library/SelectionBar.h"
#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/library/ThumbnailCache.h"
#include "Vantrello/store/ProgramServices.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Makes an item in memory, with no file on disk behind it. The extension is what follows the last
// dot, in lower case: "a.zip" gives "zip", while a name without a dot would give the whole name.
// The category is left at its default.
FileItem item(const QString &name, bool screenshot = false, std::optional<QString> source = {})
{
    FileItem::Fields fields;
    fields.path = QStringLiteral("/files/") + name;
    fields.name = name;
    fields.ext = name.section(QLatin1Char('.'), -1).toLower();
    fields.isScreenshot = screenshot;
    fields.sourceName = source;
    fields.modified = QDateTime::currentDateTimeUtc();
    return FileItem(fields);
}

TEST(GridTile, SizesBadgesAndNames)
{
    // A tile is 28 wider than its thumbnail size, and its height is 84 more than the rounded 0.78
    // of it: 140 gives 168 and 109 + 84 = 193, 90 gives 118 and 70 + 84 = 154.
    EXPECT_EQ(GridTileDelegate::tileSize(140), QSize(168, 193));
    EXPECT_EQ(GridTileDelegate::tileSize(90), QSize(118, 154));

    struct Case
    {
        FileItem file;
        std::optional<QString> badge;
    };
    // The first file is a screenshot and has a source as well, so it settles which badge wins: the
    // screenshot one. A file with neither has no badge at all, which is not the same as an empty
    // one.
    const QList<Case> cases{
        {item("shot.png", true, QStringLiteral("github.com")), QStringLiteral("Screenshot")},
        {item("a.zip", false, QStringLiteral("github.com")), QStringLiteral("github.com")},
        {item("plain.txt"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridTileDelegate::badge(c.file), c.badge) << qPrintable(c.file.name());

    // Just the exact ending ".app" is dropped. "Notes.apps" starts its extension the same way and
    // must keep it, as must ordinary files.
    EXPECT_EQ(FileCollectionModel::displayName(item("Notes.app")), QStringLiteral("Notes"));
    EXPECT_EQ(FileCollectionModel::displayName(item("Notes.apps")), QStringLiteral("Notes.apps"));
    EXPECT_EQ(FileCollectionModel::displayName(item("report.pdf")), QStringLiteral("report.pdf"));
}

TEST(GridTile, PaintsTheLookAndTheSelection)
{
    // Backdrop pixel inside the thumbnail area, beside the placeholder.
    const auto paintTile = [](Look look, bool selected) {
        QImage image(GridTileDelegate::tileSize(140), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        FileItem::Fields fields;
        fields.path = QStringLiteral("/files/a.png");
        fields.name = QStringLiteral("a.png");
        fields.category = FileCategory::images;
        QPalette palette;
        // Fixed colours keep the result apart from the desktop's theme, and a pure blue highlight
        // makes the selection easy to tell from the white page.
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Highlight, Qt::blue);
        GridTileDelegate::paint(&painter, image.rect(), {FileItem(fields), 140, look, selected, false}, QImage(),
                                palette);
        // Ended by hand, because the painter's destructor would run after the return value is
        // made, with the painter still active on the image.
        painter.end();
        return image;
    };
    const QColor playful = paintTile(Look::playful, false).pixelColor(10, 40);
    const QColor minimal = paintTile(Look::minimal, false).pixelColor(10, 40);
    EXPECT_NE(playful, minimal);
    EXPECT_EQ(minimal.red(), minimal.green()); // a neutral grey
    EXPECT_GT(playful.red(), playful.green()); // images are pink
    // This pixel lies near the left edge, outside the thumbnail. Unselected it stays white, as the
    // last check shows, so more blue than red here can come from the selection alone.
    const QColor selected = paintTile(Look::minimal, true).pixelColor(3, 100);
    EXPECT_GT(selected.blue(), selected.red());
    EXPECT_EQ(paintTile(Look::minimal, false).pixelColor(3, 100), QColor(Qt::white));
}

// The size line follows a one-line name at once: under the thumbnail the
// rows of ink come in two bands (name, caption) with only a few blank rows
// between them, not the room of a second name line.
TEST(GridTile, CaptionSitsUnderTheName)
{
    // Paints one tile and returns the number of blank rows between the name and the caption, found
    // by scanning for dark pixels.
    const auto blankRowsBetweenNameAndCaption = [](const QString &name) {
        QImage image(GridTileDelegate::tileSize(140), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Base, Qt::white);
        GridTileDelegate::paint(&painter, image.rect(), {item(name), 140, Look::minimal, false, false}, QImage(),
                                palette);
        painter.end();
        // Below the thumbnail's backdrop (6 + round(0.78 × 140) + 16 points).
        const int top = 6 + qRound(0.78 * 140) + 16 + 1;
        // One entry for each row from the top of the text area down: with a size of 140 that is
        // from row 132 (6 + 109 + 16 + 1) to row 192. A row counts as inked at its first pixel
        // darker than 200, so the faint edges of smoothed letters do not count.
        QList<bool> inked;
        for (int y = top; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < 200;
            inked.append(ink);
        }
        // Indexes count from the top of the text area. Rows blank, blank, ink, ink, blank, blank,
        // blank, ink give a name from 2 to 4 and a caption at 7, so the result is 3.
        const qsizetype nameStart = inked.indexOf(true);
        const qsizetype nameEnd = inked.indexOf(false, nameStart);
        const qsizetype captionStart = inked.indexOf(true, nameEnd);
        // These two checks are needed beside the limit below: with no caption its index would be
        // -1 and the difference negative, which would pass as "at most 6".
        EXPECT_GT(nameStart, -1);
        EXPECT_GT(captionStart, nameEnd); // the caption is drawn
        return captionStart - nameEnd;
    };
    EXPECT_LE(blankRowsBetweenNameAndCaption(QStringLiteral("a.txt")), 6);
}

using Tiles = CollectionFixture;

TEST_F(Tiles, FileTileSelectsTogglesAndOpens)
{
    makeLibrary({});
    const FileItem a = record({QStringLiteral("Documents/a.txt"), FileCategory::documents});
    const FileItem b = record({QStringLiteral("Documents/b.txt"), FileCategory::documents});
    FileTile tileA(a, 140, *m_store, *m_app);
    FileTile tileB(b, 140, *m_store, *m_app);
    QStringList opened;
    tileA.setOpener([&opened](const QString &path) { opened.append(path); });
    tileA.show();
    tileB.show();

    QTest::mouseClick(&tileA, Qt::LeftButton);
    EXPECT_EQ(m_app->selection(), QSet<QString>{a.path()});
    QTest::mouseClick(&tileB, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(m_app->selection(), (QSet<QString>{a.path(), b.path()}));
    // A Control-click moves the anchor to the tile it hit, as well as adding it to the selection.
    EXPECT_EQ(m_app->fileSelection().selectionAnchor(), b.path());
    QTest::mouseClick(&tileA, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(m_app->selection(), QSet<QString>{b.path()});
    // Shift means nothing here: a plain click.
    QTest::mouseClick(&tileA, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(m_app->selection(), QSet<QString>{a.path()});

    // The double-click opens; the click before it chose (here none did).
    QTest::mouseClick(&tileB, Qt::LeftButton);
    // The other tile is selected first, so a selection and an anchor that still name it prove that
    // the double-click itself chooses nothing.
    QTest::mouseDClick(&tileA, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{a.path()});
    EXPECT_EQ(m_app->selection(), QSet<QString>{b.path()});
    EXPECT_EQ(m_app->fileSelection().selectionAnchor(), b.path());
}

TEST_F(Tiles, ThumbnailViewShowsACachedPictureAtOnceAndLoadsOthersOffTheMainThread)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString cachedPath = m_home.filePath(QStringLiteral("Documents/cached.png"));
    const QString freshPath = m_home.filePath(QStringLiteral("Documents/fresh.png"));
    ASSERT_TRUE(picture.save(cachedPath));
    ASSERT_TRUE(picture.save(freshPath));
    // Asking for the picture here puts it in the program's cache at size 80, the size the first
    // view then asks for. The other file is not asked for, so its view has to load it.
    ASSERT_FALSE(programThumbnails().thumbnail(cachedPath, 80).isNull());

    ThumbnailView cached(cachedPath, 80);
    EXPECT_FALSE(cached.image().isNull());

    ThumbnailView fresh(freshPath, 80);
    EXPECT_TRUE(fresh.image().isNull()); // the placeholder shows meanwhile
    // The spy has to be connected before the event loop runs, which happens inside wait(); that
    // gives up after ten seconds.
    QSignalSpy loaded(&fresh, &ThumbnailView::imageLoaded);
    ASSERT_TRUE(loaded.wait(10'000));
    EXPECT_FALSE(fresh.image().isNull());
}

TEST_F(Tiles, SelectionBarCountsEverySelectedFileButSizesOnlyLibraryFiles)
{
    makeLibrary({{QStringLiteral("Documents/a.txt"), FileCategory::documents},
                 {QStringLiteral("Documents/b.txt"), FileCategory::documents}});
    SelectionBar bar(*m_store, *m_app);
    const QString a = m_home.filePath(QStringLiteral("Documents/a.txt"));
    const QString gone = m_home.filePath(QStringLiteral("Documents/gone.txt"));
    // One selected path is in the library and one is not. Both are counted, but the 4 KB is the
    // first file's alone; b.txt, in the library but not selected, adds nothing.
    m_app->setSelection({a, gone});
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("selectionSummary"))->text(),
              QStringLiteral("2 selected · 4 KB"));

    QPushButton *rename = nullptr;
    for (QPushButton *button : bar.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Rename…"))
            rename = button;
    }
    ASSERT_NE(rename, nullptr);
    rename->click();
    ASSERT_TRUE(m_app->renameItems().has_value());
    ASSERT_EQ(m_app->renameItems()->size(), 1);
    EXPECT_EQ(m_app->renameItems()->first().path(), a);

    // With no library file selected, the click replaces the earlier list by an empty one, rather
    // than leaving the item from the first click in place.
    m_app->setSelection({gone});
    rename->click();
    EXPECT_TRUE(m_app->renameItems()->isEmpty());

    // Selected again, so that the empty selection after the click is the button's doing.
    m_app->setSelection({a, gone});
    auto *deselect = bar.findChild<QToolButton *>(QStringLiteral("deselectAll"));
    EXPECT_EQ(deselect->toolTip(), QStringLiteral("Deselect all (Esc)"));
    deselect->click();
    EXPECT_TRUE(m_app->selection().isEmpty());
}

} // namespace
