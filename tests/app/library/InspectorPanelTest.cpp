/*
 * Checks the inspector beside the file list in its three states: nothing selected, one file, and
 * several. A test fills the library, shows the panel with inspector() and then changes the app's
 * selection with select(); the panel follows the selection by itself and is read back by object
 * name. Text inside a file arrives later, from a read or from the saved text cache, so those tests
 * wait for it. The panel keeps the widgets of states not on show, which is why lookups mostly go
 * through named().
 */
#include "app/ViewsFixture.h"
#include "support/TimeLocale.h"

#include "Vantrello/app/library/InspectorPanel.h"
#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/search/TextCacheFile.h"
#include "Vantrello/search/TextIndex.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

class InspectorTest : public ViewsFixture
{
protected:
    InspectorPanel *inspector()
    {
        return show(std::make_unique<InspectorPanel>(*m_store, *m_app), QSize(320, 900));
    }

    // Takes paths relative to the test's home folder and does not check them, so a test can also
    // select a file the library does not know. The selection is a set: the order of the paths is
    // lost.
    void select(const QStringList &relativePaths)
    {
        QSet<QString> selection;
        for (const QString &path : relativePaths)
            selection.insert(m_home.filePath(path));
        m_app->setSelection(selection);
        QCoreApplication::processEvents(); // the one-file view is drawn on the next turn
    }

    // Finds labels unless another type is asked for. A null result means the widget is not on
    // show, and several tests rely on exactly that; it may still exist in a hidden state.
    template <typename T = QLabel>
    T *named(const QString &name) const
    {
        // The current state's widgets only: the hidden states keep old content.
        const auto all = m_view->findChildren<T *>(name);
        for (T *widget : all) {
            if (widget->isVisibleTo(m_view.get()))
                return widget;
        }
        return nullptr;
    }

    QString detail(const QString &label) const
    {
        QLabel *value = named(QStringLiteral("detail:") + label);
        return value ? value->text() : QStringLiteral("<none>");
    }
};

TEST_F(InspectorTest, NothingKnownSelectedShowsNoSelection)
{
    makeLibraryOf({FileItem(fields(QStringLiteral("Documents/a.pdf"), FileCategory::documents))});
    InspectorPanel *view = inspector();
    // The empty state has to be there from the start, before any selection is made.
    EXPECT_EQ(view->state(), InspectorPanel::State::none);
    auto *empty = view->findChild<EmptyStateView *>();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), QStringLiteral("No Selection"));
    EXPECT_EQ(empty->description(),
              QStringLiteral("Select a file to see where it came from, its details and any text inside it."));

    // A path that is selected but not in the library counts as no selection.
    select({QStringLiteral("Documents/gone.pdf")});
    EXPECT_EQ(view->state(), InspectorPanel::State::none);
    EXPECT_TRUE(empty->isVisible());
}

TEST_F(InspectorTest, OneKnownFileOfTwoSelectedShowsThatFile)
{
    FileItem::Fields app = fields(QStringLiteral("Documents/Calculator.app"), FileCategory::apps);
    app.tags = {QStringLiteral("Work"), QStringLiteral("Red")};
    app.added = QDateTime(QDate(2026, 3, 4), QTime(14, 5));
    // The dates below are compared as English text with a twelve-hour clock, so the locale is held
    // fixed for the whole test, whatever the computer uses.
    const TimeLocale pinned("en_US.UTF-8");
    makeLibraryOf({FileItem(app)});
    InspectorPanel *view = inspector();
    // The unknown file is dropped before the state is chosen: two paths are selected, one is
    // known, and the panel shows that one in full instead of a summary.
    select({QStringLiteral("Documents/Calculator.app"), QStringLiteral("Documents/unknown.txt")});

    EXPECT_EQ(view->state(), InspectorPanel::State::one);
    // The ending of an application is not shown.
    EXPECT_EQ(named(QStringLiteral("inspectorName"))->text(), QStringLiteral("Calculator"));
    EXPECT_EQ(named(QStringLiteral("inspectorKind"))->text(), QStringLiteral("Some kind"));
    EXPECT_EQ(detail(QStringLiteral("Size")), QStringLiteral("4 KB"));
    EXPECT_EQ(detail(QStringLiteral("Modified")), QStringLiteral("Mar 2, 2026 at 9:30 AM"));
    EXPECT_EQ(detail(QStringLiteral("Added")), QStringLiteral("Mar 4, 2026 at 2:05 PM"));
    EXPECT_EQ(detail(QStringLiteral("Folder")), QStringLiteral("~/Documents"));
    // Tags keep the order they have in the file and are not sorted.
    EXPECT_EQ(detail(QStringLiteral("Tags")), QStringLiteral("Work, Red"));
    // Neither value is set for this file, and a detail without a value loses its row.
    EXPECT_EQ(detail(QStringLiteral("Last opened")), QStringLiteral("<none>"));
    EXPECT_EQ(detail(QStringLiteral("Dimensions")), QStringLiteral("<none>"));
    // An application is not read for text.
    EXPECT_EQ(named<QToolButton>(QStringLiteral("renameLink")), nullptr);
    ASSERT_NE(named<ThumbnailView>(QStringLiteral("inspectorPreview")), nullptr);
}

TEST_F(InspectorTest, RenameLinkAndTextSectionFollowTheKind)
{
    struct Case
    {
        QString path;
        FileCategory category;
        QString name;    // as shown
        QString link;    // empty: no link and no "Text inside"
    };
    // A screenshot's name or one made of digits gets the stronger offer, while a name in words
    // only gets a suggestion. "notes.app.txt" keeps its full name, because ".app" is not its
    // ending. A video gets neither the link nor the text section.
    const QList<Case> cases = {
        {QStringLiteral("Downloads/Screenshot 2026-03-02.png"), FileCategory::images,
         QStringLiteral("Screenshot 2026-03-02.png"), QStringLiteral("Give it a better name…")},
        {QStringLiteral("Documents/Lease agreement.pdf"), FileCategory::documents,
         QStringLiteral("Lease agreement.pdf"), QStringLiteral("Suggest a name…")},
        {QStringLiteral("Documents/20260302.pdf"), FileCategory::documents, QStringLiteral("20260302.pdf"),
         QStringLiteral("Give it a better name…")},
        {QStringLiteral("Documents/notes.app.txt"), FileCategory::documents, QStringLiteral("notes.app.txt"),
         QStringLiteral("Suggest a name…")},
        {QStringLiteral("Documents/holiday.mp4"), FileCategory::videos, QStringLiteral("holiday.mp4"), QString()},
    };
    QList<FileItem> items;
    for (const Case &c : cases)
        items.append(FileItem(fields(c.path, c.category)));
    makeLibraryOf(items);
    inspector();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        select({c.path});
        // The text is read in the background; until it is done there is a progress widget and no
        // result to check.
        EXPECT_TRUE(waitFor([&] { return !named<QWidget>(QStringLiteral("textProgress")); }));
        EXPECT_EQ(named(QStringLiteral("inspectorName"))->text(), c.name);
        QToolButton *link = named<QToolButton>(QStringLiteral("renameLink"));
        if (c.link.isEmpty()) {
            EXPECT_EQ(link, nullptr);
            EXPECT_EQ(named(QStringLiteral("noText")), nullptr);
            continue;
        }
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->text(), c.link);
        // None of these files exists: the one-off read finds nothing.
        ASSERT_NE(named(QStringLiteral("noText")), nullptr);
        EXPECT_EQ(named(QStringLiteral("noText"))->text(), QStringLiteral("No text found."));
        // With no text there is nothing to copy, so the button must not show.
        EXPECT_EQ(named<QPushButton>(QStringLiteral("copyTextButton")), nullptr);
        // The link renames nothing by itself; it hands the file to the app as the one to rename.
        link->click();
        ASSERT_TRUE(m_app->renameItems().has_value());
        EXPECT_EQ(m_app->renameItems()->first().path(), m_home.filePath(c.path));
        // Cleared for the next case, which could otherwise pass on the value left over from this
        // one.
        m_app->setRenameItems(std::nullopt);
    }
}

TEST_F(InspectorTest, TextIsReadShownAndCopiedUntilAnotherFileIsInspected)
{
    // Real files this time, since the panel has to read them. The tags in the text must come out
    // as plain characters, both on screen and on the clipboard.
    const QString first = m_home.createFile(QStringLiteral("Documents/first.txt"), "hello from <b>inside</b>");
    m_home.createFile(QStringLiteral("Documents/second.txt"), "second text");
    makeLibraryOf({FileItem(fields(QStringLiteral("Documents/first.txt"), FileCategory::documents)),
                   FileItem(fields(QStringLiteral("Documents/second.txt"), FileCategory::documents))});
    inspector();
    select({QStringLiteral("Documents/first.txt")});
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("textInside")) != nullptr; }));
    QLabel *text = named(QStringLiteral("textInside"));
    EXPECT_EQ(text->text(), QStringLiteral("hello from <b>inside</b>"));
    EXPECT_EQ(text->textFormat(), Qt::PlainText);

    named<QPushButton>(QStringLiteral("copyTextButton"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello from <b>inside</b>"));
    // The button is looked up again on each try, so the check still holds if the panel builds a
    // new one.
    ASSERT_TRUE(waitFor([&] {
        QPushButton *copy = named<QPushButton>(QStringLiteral("copyTextButton"));
        return copy && copy->text() == QStringLiteral("Copied");
    }));

    select({QStringLiteral("Documents/second.txt")});
    // The label can be missing or still hold the first file's text while the second is being read,
    // so both are allowed for until the new text is there.
    ASSERT_TRUE(waitFor([&] {
        QLabel *shown = named(QStringLiteral("textInside"));
        return shown && shown->text() == QStringLiteral("second text");
    }));
    // "Copied" belonged to the first file; inspecting another one starts over.
    EXPECT_EQ(named<QPushButton>(QStringLiteral("copyTextButton"))->text(), QStringLiteral("Copy"));
    Q_UNUSED(first);
}

TEST_F(InspectorTest, DownloadOriginsOpenOnlyWebAddresses)
{
    FileItem::Fields file = fields(QStringLiteral("Downloads/setup.zip"), FileCategory::archives);
    file.whereFrom = {QStringLiteral("https://example.com/setup.zip?a=1&b=2"), QStringLiteral("ftp://files.example/x"),
                      QStringLiteral("HTTP://upper.example/"), QStringLiteral("<i>word</i>")};
    makeLibraryOf({FileItem(file)});
    inspector();
    select({QStringLiteral("Downloads/setup.zip")});

    // The heading is searched for by its text among all labels.
    const auto headings = m_view->findChildren<QLabel *>();
    const bool fromTheWeb = std::any_of(headings.begin(), headings.end(), [](QLabel *label) {
        return label->text() == QStringLiteral("Downloaded from the web");
    });
    EXPECT_TRUE(fromTheWeb);
    QStringList links;
    // The tooltip holds the full address, query included, so that is what is compared.
    for (QToolButton *link : m_view->findChildren<QToolButton *>(QStringLiteral("whereFromLink")))
        links.append(link->toolTip());
    EXPECT_EQ(links, QStringList{QStringLiteral("https://example.com/setup.zip?a=1&b=2")});
    QStringList plain;
    for (QLabel *label : m_view->findChildren<QLabel *>(QStringLiteral("whereFromText"))) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        plain.append(label->text());
    }
    // The origins that are not links stay in the order the file lists them, and as plain text, so
    // "<i>" is shown and not applied.
    EXPECT_EQ(plain, (QStringList{QStringLiteral("ftp://files.example/x"), QStringLiteral("HTTP://upper.example/"),
                                  QStringLiteral("<i>word</i>")}));
    EXPECT_EQ(detail(QStringLiteral("Folder")), QStringLiteral("~/Downloads"));
}

TEST_F(InspectorTest, SeveralFilesShowCountSizeAndAtMost24Thumbnails)
{
    QList<FileItem> items;
    QStringList paths;
    // Six more than the panel draws, so the limit on thumbnails shows while the title still counts
    // all thirty.
    for (int i = 0; i < 30; ++i) {
        paths.append(QStringLiteral("Documents/file %1.txt").arg(i));
        items.append(FileItem(fields(paths.last(), FileCategory::documents)));
    }
    makeLibraryOf(items);
    InspectorPanel *view = inspector();
    select(paths);
    EXPECT_EQ(view->state(), InspectorPanel::State::many);
    EXPECT_EQ(named(QStringLiteral("summaryTitle"))->text(), QStringLiteral("30 items"));
    // Added up first and rounded afterwards: a single file reads "4 KB", yet thirty of them give
    // 123 KB and not 120.
    EXPECT_EQ(named(QStringLiteral("summarySize"))->text(), QStringLiteral("123 KB"));
    int thumbnails = 0;
    // Only thumbnails on show are counted, as the preview of the one-file state is a ThumbnailView
    // too.
    for (ThumbnailView *thumbnail : m_view->findChildren<ThumbnailView *>())
        thumbnails += thumbnail->isVisibleTo(m_view.get()) ? 1 : 0;
    EXPECT_EQ(thumbnails, 24);

    QPushButton *copy = named<QPushButton>(QStringLiteral("copyAllButton"));
    EXPECT_EQ(copy->text(), QStringLiteral("Copy text from all"));
    copy->click();
    EXPECT_EQ(copy->text(), QStringLiteral("Copied!"));
    // Stays while the summary shows, even for another set of files.
    select(paths.mid(0, 5));
    EXPECT_EQ(named<QPushButton>(QStringLiteral("copyAllButton"))->text(), QStringLiteral("Copied!"));
    // Going down to one file leaves the summary, and coming back to two opens it afresh, which is
    // what resets the button.
    select(paths.mid(0, 1));
    select(paths.mid(0, 2));
    EXPECT_EQ(named<QPushButton>(QStringLiteral("copyAllButton"))->text(), QStringLiteral("Copy text from all"));
}

TEST_F(InspectorTest, IndexedTextAndLabelsShowAtOnceAndChipsSearch)
{
    const QString photo = m_home.filePath(QStringLiteral("Documents/IMG_0001.jpg"));
    QStringList labels;
    // Twelve labels, four more than the panel shows as chips.
    for (int i = 1; i <= 12; ++i)
        labels.append(QStringLiteral("label number %1").arg(i));
    TextCache cache;
    // The time is the same as the modified time the fixture gives its files, so the entry matches
    // the file in the library.
    cache.insert(photo, TextCacheEntry{QDateTime(QDate(2026, 3, 2), QTime(9, 30)), QStringLiteral("ticket"), labels});
    // Written before the library is made, so that the cache is in place when the store looks for
    // it. The picture itself is never created, so the text shown below can only come from this
    // entry.
    m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), encodeTextCache(cache));
    makeLibraryOf({FileItem(fields(QStringLiteral("Documents/IMG_0001.jpg"), FileCategory::images))});
    // The cache file is read below the window's priority, maybe after the
    // scan; once read, its text shows without reading the file again.
    ASSERT_TRUE(waitFor([&] { return !m_store->textIndex().isLoading(); }));
    inspector();
    select({QStringLiteral("Documents/IMG_0001.jpg")});

    // No waiting here: text that is already indexed must be there as soon as the file is selected.
    EXPECT_EQ(named<QWidget>(QStringLiteral("textProgress")), nullptr);
    ASSERT_NE(named(QStringLiteral("textInside")), nullptr);
    EXPECT_EQ(named(QStringLiteral("textInside"))->text(), QStringLiteral("ticket"));
    EXPECT_EQ(named<QToolButton>(QStringLiteral("renameLink"))->text(), QStringLiteral("Give it a better name…"));
    QWidget *tags = named<QWidget>(QStringLiteral("lookslikeTags"));
    ASSERT_NE(tags, nullptr);
    const auto chips = tags->findChildren<QToolButton *>();
    // The rows below are checked by position up to chips[7], so the count has to be right first.
    ASSERT_EQ(chips.size(), 8);
    // Too wide for one row of the narrow column: four, then the rest.
    EXPECT_EQ(chips[3]->y(), chips[0]->y());
    EXPECT_GT(chips[4]->y(), chips[0]->y());
    EXPECT_EQ(chips[7]->y(), chips[4]->y());
    EXPECT_EQ(chips[0]->toolTip(), QStringLiteral("Find more like this"));
    // Searching for a label must leave the selected file selected, or the inspector would lose
    // what it shows.
    const QSet<QString> selection = m_app->selection();
    // Chips count from 0 and labels from 1, so the third chip searches for "label number 3".
    chips[2]->click();
    EXPECT_EQ(m_app->query(), QStringLiteral("label number 3"));
    EXPECT_EQ(m_app->selection(), selection);
}

} // namespace
