/*
 * Checks the coloured letter that stands for a download source and the page that groups files by
 * source. The avatar test compares plain functions with a table; the page tests build a library of
 * files carrying a source name, show a SourcesView and read its rows, title and file list. Those
 * are read as soon as the page is shown, and after a refresh once refreshAndWait returns.
 */
#include "app/ViewsFixture.h"

#include "Vantrello/app/library/FileBrowser.h"
#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/library/SourceAvatar.h"
#include "Vantrello/app/library/SourcesView.h"
#include "Vantrello/app/shell/EmptyStateView.h"

#include <QLabel>
#include <QListWidget>

namespace {

TEST(SourceAvatar, HashColourAndInitial)
{
    struct Case
    {
        QString name;
        int hash;
        QColor colour;
        QString initial;
    };
    // The expected hashes fit a running value times 31 plus the next code point, kept to 16 bits.
    // "Mail" reaches 2390487, and less 36 × 65536 that is 31191. The emoji counts as one code
    // point, 0x1F600, which leaves 0xF600 = 62976; its two UTF-16 halves would give another
    // number.
    const QList<Case> cases = {
        {QStringLiteral("A"), 65, QColor(0x30, 0xB0, 0xC7), QStringLiteral("A")},       // teal
        {QStringLiteral("Mail"), 31191, QColor(0xFF, 0x2D, 0x55), QStringLiteral("M")}, // pink
        {QString::fromUcs4(U"\U0001F600"), 62976, QColor(0xFF, 0x3B, 0x30), QString::fromUcs4(U"\U0001F600")},
        {QString(), 0, QColor(0x00, 0x7A, 0xFF), QString()},                            // blue, no letter
        {QStringLiteral("gmail.com"), avatarHash(QStringLiteral("gmail.com")), QColor(),
         QStringLiteral("G")},
        {QStringLiteral("9gag"), avatarHash(QStringLiteral("9gag")), QColor(), QStringLiteral("9")},
        {QStringLiteral("e\u0301clair"), avatarHash(QStringLiteral("e\u0301clair")), QColor(),
         QStringLiteral("E\u0301")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(avatarHash(c.name), c.hash);
        // A default QColor is invalid and marks rows with no expected colour. What they pin down
        // is the initial: a capital for a letter, a digit as it is, and a combining accent kept
        // with its letter.
        if (c.colour.isValid()) {
            EXPECT_EQ(SourceAvatar::color(c.name, Look::playful), c.colour);
        }
        // The minimal look uses the same grey for every name in the table, even the empty one.
        EXPECT_EQ(SourceAvatar::color(c.name, Look::minimal), QColor(0x8E, 0x8E, 0x93));
        EXPECT_EQ(SourceAvatar::initial(c.name), c.initial);
    }
    // Not normalised: precomposed and combined letters differ.
    EXPECT_NE(avatarHash(QStringLiteral("\u00e9")), avatarHash(QStringLiteral("e\u0301")));
}

class SourcesViewTest : public ViewsFixture
{
protected:
    // Starts from an ordinary file in Downloads and adds the source name, which the page groups by
    // and shows.
    FileItem download(const QString &name, const QString &source, qint64 size = 4096)
    {
        FileItem::Fields file = fields(QStringLiteral("Downloads/") + name, FileCategory::documents, size);
        file.sourceName = source;
        file.whereFrom = {QStringLiteral("https://example.com/") + name};
        return FileItem(file);
    }

    SourcesView *page() { return show(std::make_unique<SourcesView>(*m_store, *m_app)); }

    // Joins each row's two labels in list order, so one comparison covers grouping, order and
    // wording.
    QStringList rows(SourcesView *page) const
    {
        QStringList texts;
        for (int i = 0; i < page->list()->count(); ++i) {
            QWidget *row = page->list()->itemWidget(page->list()->item(i));
            texts.append(row->findChild<QLabel *>(QStringLiteral("sourceName"))->text() + QStringLiteral(" | ")
                         + row->findChild<QLabel *>(QStringLiteral("sourceFacts"))->text());
        }
        return texts;
    }
};

TEST_F(SourcesViewTest, NoSourcesShowsTheEmptyState)
{
    // The library has a file, but none with a source, so the empty state depends on sources and
    // not on files.
    makeLibraryOf({FileItem(fields(QStringLiteral("Documents/a.pdf"), FileCategory::documents))});
    SourcesView *sources = page();
    EXPECT_EQ(sources->list()->count(), 0);
    auto *empty = sources->findChild<EmptyStateView *>();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), QStringLiteral("No download sources yet"));
}

TEST_F(SourcesViewTest, GroupsLargestFirstAndTheFirstIsShownUntilAnotherIsPicked)
{
    // Safari's files add up to 4096 + 1200000 = 1204096 bytes, shown as 1.2 MB. The markup in the
    // other name must appear literally.
    makeLibraryOf({download(QStringLiteral("a.pdf"), QStringLiteral("Safari")),
                   download(QStringLiteral("b.pdf"), QStringLiteral("Safari"), 1'200'000),
                   download(QStringLiteral("c.pdf"), QStringLiteral("<b>Mail</b>"))});
    SourcesView *sources = page();
    EXPECT_EQ(rows(sources), (QStringList{QStringLiteral("Safari | 2 files · 1.2 MB"),
                                          QStringLiteral("<b>Mail</b> | 1 file · 4 KB")}));
    EXPECT_EQ(sources->detailTitle(), QStringLiteral("From Safari"));
    EXPECT_EQ(sources->browser()->collectionView()->items().size(), 2);
    // A QLabel left on automatic format would render "<b>Mail</b>" as bold text, so each label
    // with text must be set to plain.
    for (QLabel *label : sources->findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }

    sources->list()->setCurrentRow(1);
    EXPECT_EQ(sources->selected(), QStringLiteral("<b>Mail</b>"));
    EXPECT_EQ(sources->detailTitle(), QStringLiteral("From <b>Mail</b>"));
    // A new scan keeps the pick.
    m_scanItems->append(download(QStringLiteral("d.pdf"), QStringLiteral("Safari")));
    // The added Safari file changes the first row while the second is picked, which shows that the
    // list was updated and the selection survived it.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(sources->detailTitle(), QStringLiteral("From <b>Mail</b>"));
    EXPECT_EQ(sources->list()->currentRow(), 1);
    EXPECT_EQ(rows(sources).first(), QStringLiteral("Safari | 3 files · 1.2 MB"));
}

} // namespace
