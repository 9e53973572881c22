/*
 * Drives the clean-up page, its review sheet and its confirmation boxes over real files, and
 * checks what ends up in the trash folder below the temporary home. A page test plans its cards
 * with library(), which writes the files, replaces the scan and the card builder and waits for
 * both to deliver; page() then shows the view. Clicks and answers follow, after which the tests
 * wait for the store or the files to change before they check. The sheet belongs to the page, so
 * tests ask the page whether it is still open. A separate test checks the item model's helpers
 * without a window.
 */
#include "app/PaletteScreenshots.h"
#include "app/TabWalk.h"
#include "app/cleanup/CleanupPagesFixture.h"
#include "support/ArchiveMaker.h"

#include "Vantrello/app/cleanup/CleanupCardView.h"
#include "Vantrello/app/cleanup/CleanupItemsModel.h"
#include "Vantrello/app/cleanup/CleanupReviewSheet.h"
#include "Vantrello/app/cleanup/CleanupView.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/platform/Format.h"

#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace {

// The cards come from the test's plan rather than from the real rules, so each test decides
// exactly what a card holds.
class CleanupViewTest : public CleanupPagesFixture
{
protected:
    // The id matters beyond naming the card: "empty" and "extracted" change what library() writes,
    // and the tests expect the safe button for these two but not for "videos" or "forgotten".
    struct CardPlan
    {
        QString id;
        QString title;
        // Relative paths; each file's size is 1,000 × (its index + 1), but a
        // file on an "empty" card is empty, and one on an "extracted" card is
        // an archive (of the size it takes) with the folder it was unpacked
        // into beside it: the files really meet the rules of the safe cards,
        // which are checked again as they move.
        QStringList files;
    };

    // A library of the planned files whose cards are exactly the plan.
    void library(const QList<CardPlan> &plan)
    {
        // Gathered from all cards before a file is written, because a path may stand on an earlier
        // "extracted" card and a later "empty" one. It must then be written empty the first time.
        QSet<QString> empty;
        for (const CardPlan &card : plan) {
            if (card.id == QLatin1String("empty"))
                empty.unite(QSet<QString>(card.files.cbegin(), card.files.cend()));
        }
        QList<FileItem> items;
        QHash<QString, FileItem> byPath;
        for (const CardPlan &card : plan) {
            for (int index = 0; index < card.files.size(); ++index) {
                const QString &relative = card.files[index];
                // Comes before the check for known paths, so an archive that another card already
                // wrote still gets its folder: "Downloads/photos.zip" gets "Downloads/photos".
                if (card.id == QLatin1String("extracted"))
                    m_home.mkdir(relative.left(relative.lastIndexOf(u'.')));
                // A path on two cards is written once and gives one record; both cards find that
                // record later.
                if (byPath.contains(relative))
                    continue;
                // The index is the place on the card, so three files take 1,000, 2,000 and 3,000
                // bytes and an empty file still uses up its turn.
                const FileItem item =
                    file(relative, empty.contains(relative) ? QByteArray() : QByteArray(1000 * (index + 1), 'x'));
                if (card.id == QLatin1String("extracted") && !empty.contains(relative)) {
                    const QString folder = relative.left(relative.lastIndexOf(u'.'));
                    m_home.createFile(folder + QStringLiteral("/content.txt"), "unpacked");
                    // Puts a real archive in place of the filler, with the same content as the
                    // unpacked folder. The record was made before this and keeps the planned size,
                    // so the tests can count on round sums whatever the archive takes on disk.
                    ASSERT_TRUE(writeTestArchive(m_home.filePath(relative), ArchiveFormat::zip,
                                                 {{"content.txt", "unpacked"}}));
                }
                byPath.insert(relative, item);
                items.append(item);
            }
        }
        m_scanItems = std::make_shared<QList<FileItem>>(items);
        auto scanned = m_scanItems;
        makeStore([&](LibraryStore::Services &services) {
            services.scan = [scanned](const QStringList &) { return ScanResult{*scanned, {}}; };
            // The plan is captured by value, since the store calls this again on later scans, long
            // after library() has returned.
            services.buildCards = [plan](const QList<FileItem> &present, const QDateTime &) {
                QList<CleanupCard> cards;
                for (const CardPlan &planned : plan) {
                    CleanupCard card{planned.id, planned.title, QStringLiteral("Why these files could go."),
                                     QStringLiteral("sparkles"), QColor(Qt::blue), {}};
                    for (const QString &relative : planned.files) {
                        for (const FileItem &item : present) {
                            // The added slash makes the match start at a whole folder name:
                            // "Documents/a.zip" doesn't match a path that ends in
                            // "MyDocuments/a.zip".
                            if (item.path().endsWith(QLatin1Char('/') + relative))
                                card.items.append(item);
                        }
                    }
                    // Largest first, which decides the rows of the review table. Files of equal
                    // size, such as those on an "empty" card, have no fixed order.
                    std::sort(card.items.begin(), card.items.end(),
                              [](const FileItem &a, const FileItem &b) { return a.size() > b.size(); });
                    // A card disappears once none of its files is present, which is what
                    // waitForCards() relies on after a move.
                    if (!card.items.isEmpty())
                        cards.append(card);
                }
                return cards;
            };
        });
        // Connected before the refresh so the signal can't be missed. It is waited for even when
        // the plan is empty, so a page without cards is also tested after the builder has run.
        QSignalSpy cards(m_store.get(), &LibraryStore::cleanupCardsChanged);
        ASSERT_TRUE(refreshAndWait());
        ASSERT_TRUE(waitFor([&] { return cards.count() >= 1; }));
    }

    CleanupView *page() { return show(std::make_unique<CleanupView>(*m_store, *m_app), QSize(1000, 800)); }

    // Numbers from zero: files("Documents/v", 9) runs from "Documents/v0.bin" to
    // "Documents/v8.bin".
    static QStringList files(const QString &prefix, int count)
    {
        QStringList names;
        for (int index = 0; index < count; ++index)
            names.append(QStringLiteral("%1%2.bin").arg(prefix).arg(index));
        return names;
    }

    // The card number follows the order of the plan, leaving out cards without files. Callers
    // check the result for null before they use the sheet.
    CleanupReviewSheet *openSheet(CleanupView *view, int card)
    {
        QTest::mouseClick(view->cardViews().at(card), Qt::LeftButton);
        return view->reviewSheet();
    }

    // Waits for the exact number. A timeout is reported as a failure, but the test carries on.
    void waitForCards(qsizetype count)
    {
        EXPECT_TRUE(waitFor([&] { return m_store->cleanupCards().size() == count; }));
    }
};

TEST_F(CleanupViewTest, WithoutCardsTheHeaderSaysZeroAndAllIsClean)
{
    // An empty plan means no files and no cards, so the sum in the sentence is that of zero bytes.
    library({});
    CleanupView *view = page();
    EXPECT_EQ(named(view, QStringLiteral("cleanupSentence"))->text(),
              QStringLiteral("Up to %1 can be freed. Everything goes to the Trash, so nothing is lost until you empty "
                             "it.")
                  .arg(formatByteCount(0)));
    EXPECT_FALSE(view->safeButton()->isVisibleTo(view));
    auto *clean = view->findChild<EmptyStateView *>();
    EXPECT_TRUE(clean->isVisibleTo(view));
    EXPECT_EQ(clean->title(), QStringLiteral("All clean"));
    EXPECT_EQ(clean->description(), QStringLiteral("No suggestions right now."));
}

TEST_F(CleanupViewTest, CardsShowTheirFilesAndOnlySafeOnesMakeTheButton)
{
    // Nine videos of 1,000 to 9,000 bytes add up to the 45,000 expected below. Nine is also more
    // than the five thumbnails a card shows, while the second card, with two files, shows both.
    library({{QStringLiteral("videos"), QStringLiteral("Big videos"), files(QStringLiteral("Documents/v"), 9)},
             {QStringLiteral("forgotten"), QStringLiteral("Forgotten downloads"), files(QStringLiteral("Downloads/f"), 2)}});
    CleanupView *view = page();
    EXPECT_FALSE(view->safeButton()->isVisibleTo(view));
    ASSERT_EQ(view->cardViews().size(), 2);
    CleanupCardView *videos = view->cardViews().first();
    EXPECT_EQ(named(videos, QStringLiteral("cardTitle"))->text(), QStringLiteral("Big videos"));
    EXPECT_EQ(named(videos, QStringLiteral("cardCaption"))->text(), QStringLiteral("9 items  Review →"));
    EXPECT_EQ(videos->findChildren<QWidget *>(QStringLiteral("cardThumbnail")).size(), 5);
    EXPECT_EQ(named(videos, QStringLiteral("cardSize"))->text(), formatByteCount(45'000));
    EXPECT_EQ(view->cardViews().last()->findChildren<QWidget *>(QStringLiteral("cardThumbnail")).size(), 2);

    // The fill: the card's colour when playful, the text colour when minimal; deeper under the pointer.
    EXPECT_EQ(videos->fill().rgb(), QColor(Qt::blue).rgb());
    EXPECT_NEAR(videos->fill().alphaF(), 0.08, 0.01);
    // The event is sent straight to the card, so the result doesn't depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(videos, &enter);
    EXPECT_NEAR(videos->fill().alphaF(), 0.14, 0.01);
    m_app->setLook(Look::minimal);
    // Fetched again from the page, because the old card pointer may not outlive a change of look.
    CleanupCardView *minimal = view->cardViews().first();
    EXPECT_EQ(minimal->fill().rgb(), minimal->palette().color(QPalette::WindowText).rgb());
    EXPECT_NEAR(minimal->fill().alphaF(), 0.04, 0.01);
}

TEST_F(CleanupViewTest, SafeSuggestionsAreConfirmedWithTheirListAndMovedOnce)
{
    // A zero-byte archive beside its folder is on both safe cards.
    const QString shared = QStringLiteral("Downloads/setup.zip");
    // The "videos" card stands between the two safe ones to show that the safe move passes it
    // over, both in the sum and on disk.
    library({{QStringLiteral("extracted"), QStringLiteral("Unzipped archives"),
              {QStringLiteral("Downloads/photos.zip"), shared}},
             {QStringLiteral("videos"), QStringLiteral("Big videos"), {QStringLiteral("Documents/film.mp4")}},
             {QStringLiteral("empty"), QStringLiteral("Empty files"), {shared, QStringLiteral("Downloads/blank.txt")}}});
    CleanupView *view = page();
    ASSERT_TRUE(view->safeButton()->isVisibleTo(view));
    // photos.zip counts 1,000 bytes and the two empty files nothing; the film's 1,000 bytes must
    // not be added.
    EXPECT_EQ(view->safeButton()->text(), QStringLiteral("Trash Safe Suggestions (%1)").arg(formatByteCount(1000)));
    EXPECT_EQ(view->safeButton()->toolTip(), QStringLiteral("Old installers, already-unzipped archives and empty files"));

    view->safeButton()->click();
    QMessageBox *box = view->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Move the safe suggestions to the Trash?"));
    // Sizes never break between number and unit.
    const auto unbroken = [](QString text) { return text.replace(QLatin1Char(' '), QChar(0x00A0)); };
    // A line for each safe card, in card order, with its own count and size; setup.zip is counted
    // on both.
    EXPECT_EQ(box->informativeText(), QStringLiteral("Unzipped archives: 2 files, %1\nEmpty files: 2 files, %2\n\n"
                                                     "You can restore them from the Trash until you empty it.")
                                          .arg(unbroken(formatByteCount(1000)), unbroken(formatByteCount(0))));
    EXPECT_EQ(box->findChild<QAbstractButton *>(QStringLiteral("confirmMove"))->text(),
              QStringLiteral("Move 4 Files to Trash"));
    // Cancelling comes first, while nothing has been moved yet, so the missing trash folder proves
    // that the question alone moves nothing.
    answer(box, false);
    EXPECT_FALSE(QDir(trashFolder()).exists());

    view->safeButton()->click();
    answer(view->confirmation(), true);
    // The "videos" card alone is left once both safe cards have lost their files.
    waitForCards(1);
    EXPECT_TRUE(inTrash(QStringLiteral("photos.zip")));
    EXPECT_TRUE(inTrash(QStringLiteral("setup.zip")));
    EXPECT_TRUE(inTrash(QStringLiteral("blank.txt")));
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Documents/film.mp4"))));
    // Also shows that setup.zip, although on two cards, wasn't reported as missing on a second
    // try.
    EXPECT_TRUE(m_store->lastError().isNull()) << m_store->lastError().toStdString();
    EXPECT_FALSE(view->safeButton()->isVisibleTo(view));
    EXPECT_EQ(view->cardViews().size(), 1);
}

TEST_F(CleanupViewTest, TheSafeMoveTakesOnlyWhatItsQuestionCounted)
{
    library({{QStringLiteral("empty"), QStringLiteral("Empty files"),
              {QStringLiteral("Downloads/a.txt"), QStringLiteral("Downloads/b.txt"), QStringLiteral("Downloads/late.txt")}}});
    // late.txt arrives only with the next scan.
    const FileItem late = m_scanItems->takeLast();
    ASSERT_EQ(late.name(), QStringLiteral("late.txt"));
    ASSERT_TRUE(refreshAndWait());
    // value(0) gives a card without items while the list is empty, so the wait can begin before
    // any card exists.
    ASSERT_TRUE(waitFor([&] { return m_store->cleanupCards().value(0).items.size() == 2; }));
    CleanupView *view = page();
    view->safeButton()->click();
    QMessageBox *box = view->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findChild<QAbstractButton *>(QStringLiteral("confirmMove"))->text(),
              QStringLiteral("Move 2 Files to Trash"));

    // While the question is open: a rescan brings a third empty file onto
    // the card, and b.txt receives 53 bytes, so it is no longer empty.
    m_scanItems->append(late);
    // The rescan comes before b.txt grows and its record goes on saying zero bytes, so the refusal
    // expected below depends on a look at the file itself.
    ASSERT_TRUE(refreshAndWait());
    ASSERT_TRUE(waitFor([&] {
        return !m_store->cleanupCards().isEmpty() && m_store->cleanupCards().first().items.size() == 3;
    }));
    const QString grown = m_home.filePath(QStringLiteral("Downloads/b.txt"));
    {
        QFile write(grown);
        ASSERT_TRUE(write.open(QIODevice::Append));
        ASSERT_EQ(write.write(QByteArray(53, 'x')), 53);
    }

    answer(box, true);
    // The refusal of b.txt has to leave an error, so its arrival tells that the move has been
    // dealt with.
    ASSERT_TRUE(waitFor([&] { return !m_store->lastError().isNull(); }));
    EXPECT_TRUE(inTrash(QStringLiteral("a.txt")));
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Downloads/late.txt")))) << "never counted";
    EXPECT_EQ(QFileInfo(grown).size(), 53);
    EXPECT_EQ(m_store->lastError(), QStringLiteral("Couldn't move 1 item to the Trash.\n\n"
                                                   "~/Downloads/b.txt: It no longer belongs in \"Empty files\"."));
    // The file that stayed keeps its place on the card.
    waitForCards(1);
    // The planned cards match by path and not by size, so b.txt stays listed although it is no
    // longer empty.
    ASSERT_TRUE(waitFor([&] { return m_store->cleanupCards().first().items.size() == 2; }));
    QStringList names;
    for (const FileItem &item : m_store->cleanupCards().first().items)
        names.append(item.name());
    // Sorted because the records on this card are equal in size and may come in either order.
    names.sort();
    EXPECT_EQ(names, (QStringList{"b.txt", "late.txt"}));
}

TEST_F(CleanupViewTest, NoKeyInAConfirmationMovesAnything)
{
    library({{QStringLiteral("extracted"), QStringLiteral("Unzipped archives"),
              {QStringLiteral("Downloads/one.zip"), QStringLiteral("Downloads/two.zip")}}});
    CleanupView *view = page();
    CleanupReviewSheet *sheet = openSheet(view, 0);
    ASSERT_NE(sheet, nullptr);
    // Both questions are asked with the review sheet open. click() presses the safe button without
    // going through mouse input, so the modal sheet above the page doesn't stop it.
    const struct
    {
        const char *name;
        std::function<QMessageBox *()> open;
    } confirmations[] = {
        {"safe suggestions",
         [&] {
             view->safeButton()->click();
             return view->confirmation();
         }},
        {"Trash All",
         [&] {
             QTest::mouseClick(sheet->trashAllButton(), Qt::LeftButton);
             return sheet->confirmation();
         }},
    };
    for (const auto &confirmation : confirmations) {
        // Return and the keypad's Enter press the default button, which must therefore be Cancel;
        // Escape dismisses the box.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(confirmation.name) + " " + std::to_string(key));
            QPointer<QMessageBox> box = confirmation.open();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
            QTest::keyClick(box, key);
            // The QPointer turns null when the box is deleted, so each round begins with the
            // former box gone and can't be handed it again.
            EXPECT_TRUE(waitFor([&] { return box.isNull(); }));
        }
    }
    // Leaves time for a move that was started by mistake to show up on disk before the check.
    settle(100);
    EXPECT_FALSE(QDir(trashFolder()).exists());
    EXPECT_EQ(view->reviewSheet(), sheet);
}

TEST_F(CleanupViewTest, ReturnInTheReviewTablePreviewsAndNeverTrashes)
{
    library({{QStringLiteral("extracted"), QStringLiteral("Unzipped archives"),
              {QStringLiteral("Downloads/one.zip"), QStringLiteral("Downloads/two.zip")}}});
    CleanupView *view = page();
    CleanupReviewSheet *sheet = openSheet(view, 0);
    ASSERT_NE(sheet, nullptr);
    QAbstractItemModel *model = sheet->table()->model();
    // Row 1 is one.zip, the smaller file, as the card lists two.zip first. A row other than the
    // first shows that the preview follows the selection.
    clickRow(sheet->table(), model->index(1, 0));
    const QString selected = sheet->selectedPaths().value(0);
    ASSERT_FALSE(selected.isEmpty());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Return}) {
        // Cleared before each key; otherwise the path left by the key before would satisfy the
        // check even if this key did nothing.
        m_app->setQuickLookURL(std::nullopt);
        QTest::keyClick(sheet->table(), key);
        EXPECT_EQ(m_app->quickLookURL(), std::optional<QString>(selected));
        EXPECT_EQ(sheet->confirmation(), nullptr);
        EXPECT_TRUE(sheet->isVisible());
    }
    settle(100);
    EXPECT_FALSE(QDir(trashFolder()).exists());
    EXPECT_TRUE(QFile::exists(selected));
}

TEST_F(CleanupViewTest, ReviewSheetListsTheCardAndTrashesTheSelectedRows)
{
    // The sizes are 1,000, 2,000 and 3,000 bytes, 6,000 in all, so the rows run c.zip, b.zip,
    // a.zip, the reverse of the plan.
    library({{QStringLiteral("extracted"), QStringLiteral("Unzipped archives"),
              {QStringLiteral("Documents/a.zip"), QStringLiteral("Documents/Sub/b.zip"), QStringLiteral("Downloads/c.zip")}}});
    CleanupView *view = page();
    CleanupReviewSheet *sheet = openSheet(view, 0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isModal() || sheet->windowModality() != Qt::NonModal);
    EXPECT_EQ(sheet->size(), QSize(760, 540));
    EXPECT_EQ(named(sheet, QStringLiteral("sheetSummary"))->text(),
              QStringLiteral("3 items · %1").arg(formatByteCount(6000)));
    QAbstractItemModel *model = sheet->table()->model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers.append(model->headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(headers, QStringList({"Name", "Folder", "Size", "Last touched"}));
    // Largest first, as the card orders them.
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("c.zip"));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Downloads"));
    EXPECT_EQ(model->index(0, 2).data().toString(), formatByteCount(3000));
    // The folder column shows the last folder alone: "Sub" for Documents/Sub/b.zip.
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("Sub"));

    EXPECT_EQ(sheet->trashSelectedButton()->text(), QStringLiteral("Trash Selected (0)"));
    EXPECT_FALSE(sheet->trashSelectedButton()->isEnabled());
    clickRow(sheet->table(), model->index(0, 0));
    // Control adds a.zip in row 2 to the selection and leaves out b.zip between them, so the test
    // can tell chosen rows from a range.
    QTest::mouseClick(sheet->table()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      sheet->table()->visualRect(model->index(2, 0)).center());
    EXPECT_EQ(sheet->trashSelectedButton()->text(), QStringLiteral("Trash Selected (2)"));
    // No question is answered here: unlike Trash All, this button closes the sheet and moves the
    // rows straight away.
    QTest::mouseClick(sheet->trashSelectedButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return view->reviewSheet() == nullptr; }));
    EXPECT_TRUE(waitFor([&] { return inTrash(QStringLiteral("c.zip")) && inTrash(QStringLiteral("a.zip")); }));
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Documents/Sub/b.zip"))));
}

TEST_F(CleanupViewTest, TrashAllIsConfirmedAndAFileThatStayedIsNamed)
{
    library({{QStringLiteral("extracted"), QStringLiteral("Unzipped archives"),
              {QStringLiteral("Documents/one.zip"), QStringLiteral("Documents/two.zip")}}});
    CleanupView *view = page();
    CleanupReviewSheet *sheet = openSheet(view, 0);
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->trashAllButton(), Qt::LeftButton);
    QMessageBox *box = sheet->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Move all 2 items to the Trash?"));
    EXPECT_TRUE(box->informativeText().isEmpty());
    // The button gives the size instead of a count, 1,000 + 2,000 bytes.
    EXPECT_EQ(box->findChild<QAbstractButton *>(QStringLiteral("confirmMove"))->text(),
              QStringLiteral("Move %1 to Trash").arg(formatByteCount(3000)));
    answer(box, false);
    // The first box must be gone before the button is clicked again, or the next confirmation()
    // could return the old one.
    EXPECT_TRUE(waitFor([&] { return !sheet->confirmation(); }));
    EXPECT_EQ(view->reviewSheet(), sheet);

    // One file went away since the cards were made: the other still goes,
    // and the alert names the missing one.
    const QString gone = m_home.filePath(QStringLiteral("Documents/two.zip"));
    // Removed without a rescan, so the sheet still lists the file and the move itself has to find
    // out that it is missing.
    ASSERT_TRUE(QFile::remove(gone));
    QTest::mouseClick(sheet->trashAllButton(), Qt::LeftButton);
    answer(sheet->confirmation(), true);
    EXPECT_TRUE(waitFor([&] { return view->reviewSheet() == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return !m_store->lastError().isNull(); }));
    EXPECT_TRUE(inTrash(QStringLiteral("one.zip")));
    EXPECT_EQ(m_store->lastError(),
              QStringLiteral("Couldn't move 1 item to the Trash.\n\n~/Documents/two.zip: It no longer exists."));
}

TEST(CleanupItemsModelTest, LastTouchedAndApplicationNames)
{
    const QDateTime modified(QDate(2026, 1, 10), QTime(9, 0));
    const QDateTime later(QDate(2026, 2, 10), QTime(9, 0));
    const QDateTime earlier(QDate(2025, 12, 1), QTime(9, 0));
    // The cases spell out the order of preference. A last use wins; failing that, the access date
    // counts even when it is older than the other dates, as in the second case. With neither, the
    // later of the added and modified dates is taken, so an earlier arrival gives way to the
    // modified date.
    const struct {
        std::optional<QDateTime> lastUsed, accessed, added;
        QDateTime expected;
    } cases[] = {
        {later, earlier, earlier, later},
        {std::nullopt, earlier, later, earlier},
        {std::nullopt, std::nullopt, later, later},
        {std::nullopt, std::nullopt, earlier, modified},
        {std::nullopt, std::nullopt, std::nullopt, modified},
    };
    for (const auto &entry : cases) {
        FileItem::Fields fields;
        fields.path = QStringLiteral("/x/Thing.app");
        fields.name = QStringLiteral("Thing.app");
        fields.ext = QStringLiteral("app");
        fields.created = earlier;
        fields.modified = modified;
        fields.lastUsed = entry.lastUsed;
        fields.accessed = entry.accessed;
        fields.added = entry.added;
        const FileItem item(fields);
        EXPECT_EQ(CleanupItemsModel::lastTouchedDate(item), entry.expected);
        // The ".app" ending is left off the shown name.
        EXPECT_EQ(CleanupItemsModel::shownName(item), QStringLiteral("Thing"));
    }
}

// Keyboard only: the review opens in its table, and Tab goes through the
// table and the buttons that can be used, in reading order. It can be made
// larger or smaller than it opens, to see more of a long list or to fit a
// small screen.
TEST_F(CleanupViewTest, TheReviewSheetByKeyboardAndItsSize)
{
    library({{QStringLiteral("extracted"), QStringLiteral("Unzipped archives"),
              {QStringLiteral("Downloads/one.zip"), QStringLiteral("Downloads/two.zip")}}});
    CleanupView *view = page();
    CleanupReviewSheet *sheet = openSheet(view, 0);
    ASSERT_NE(sheet, nullptr);
    // Keyboard focus follows the active window, so the sheet has to be active before Tab or the
    // arrow keys are tried.
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    // Looks for the button by its text. No confirmation is open at this point, so no Cancel button
    // of a message box can be picked instead.
    QPushButton *cancel = nullptr;
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        cancel = button->text() == QStringLiteral("Cancel") ? button : cancel;
    ASSERT_TRUE(cancel);
    // Trash Selected is disabled while no row is selected, and Tab passes over disabled widgets.
    expectTabCycle({sheet->table(), cancel, sheet->trashAllButton()}, "nothing selected");
    // Down selects a row, which enables Trash Selected and puts it in the cycle between Cancel and
    // Trash All.
    QTest::keyClick(sheet->table(), Qt::Key_Down);
    ASSERT_EQ(sheet->selectedPaths().size(), 1);
    expectTabCycle({sheet->table(), cancel, sheet->trashSelectedButton(), sheet->trashAllButton()}, "a row selected");
    // Moves the focus from the table to Cancel, so that the pictures show a focused button.
    QTest::keyClick(sheet->table(), Qt::Key_Tab);
    grabInLightAndDark(QStringLiteral("cleanup-review-keys"), [&] { return sheet; });

    // Room above the width and below the height means that the sheet is not fixed at its opening
    // size.
    EXPECT_GT(sheet->maximumWidth(), sheet->width());
    EXPECT_LT(sheet->minimumHeight(), sheet->height());
    // The available area leaves out space the desktop keeps for itself, such as panels, and
    // frameGeometry() counts the title bar and borders, so the whole window has to fit.
    const QSize room = sheet->screen()->availableGeometry().size();
    EXPECT_LE(sheet->frameGeometry().width(), room.width());
    EXPECT_LE(sheet->frameGeometry().height(), room.height());
}

} // namespace
