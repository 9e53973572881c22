/*
 * Drives the duplicates page the way a user would, with clicks, keys and answered questions, and
 * then checks three places against each other: the text and widgets on the page, the marks and
 * results in the store's DuplicateModel, and the files on disk. The tests fill the library first
 * and only then build the page, because the page is constructed on the fixture's store. A search
 * or a move finishes over later turns of the event loop, so its outcome is polled with waitFor
 * before it is read. The smaller cases feed groups made by hand to the model or to a row, with no
 * search at all.
 */
#include "app/cleanup/CleanupPagesFixture.h"

#include "Vantrello/app/cleanup/DuplicateGroupRow.h"
#include "Vantrello/app/cleanup/DuplicatesView.h"
#include "Vantrello/app/cleanup/FolderGroupRow.h"
#include "Vantrello/app/cleanup/LazyRowList.h"
#include "Vantrello/app/cleanup/SegmentedPicker.h"
#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/shell/ContextMenuKeys.h"
#include "Vantrello/app/shell/ElidedLabel.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/app/shell/PageHeader.h"
#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/platform/Format.h"

#include <QCheckBox>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QPointer>
#include <QStackedWidget>

#include <algorithm>

namespace {

// The helpers find widgets by object name or by type, so names such as "scanButton" and
// "selectedLine" are a contract with the page: renaming one there breaks the lookups here.
class DuplicatesViewTest : public CleanupPagesFixture
{
protected:
    // Two groups of exact copies: three copies of a 3,000-byte report and
    // two of a 1,000-byte note; one file without a copy.
    void copies()
    {
        // The sizes settle the numbers the tests expect. Keeping one copy of each, the reports
        // free 2 × 3000 = 6000 bytes and the note frees 1000, so the reports are the first group,
        // the notes the last, and 3 marked files free 7000.
        const QByteArray report(3000, 'r');
        const QByteArray note(1000, 'n');
        // The single file has a size no other file shares, so it must not show up in any count:
        // the page reports 5 files, not 6.
        makeLibraryOf({file(QStringLiteral("Documents/Work/report.pdf"), report),
                       file(QStringLiteral("Documents/Old/report.pdf"), report),
                       file(QStringLiteral("Downloads/report.pdf"), report),
                       file(QStringLiteral("Documents/note.txt"), note),
                       file(QStringLiteral("Downloads/note copy.txt"), note),
                       file(QStringLiteral("Documents/alone.txt"), QByteArray(500, 'a'))});
    }

    // The view is handed to show() as a unique_ptr, so tests use the returned pointer without
    // deleting it. Both m_store and m_app are dereferenced here and must already exist.
    DuplicatesView *page() { return show(std::make_unique<DuplicatesView>(*m_store, *m_app)); }

    // Works for either kind of search, since the picker's mode decides which one runs. It needs a
    // library for which the scan button is enabled. A failed ASSERT returns from this helper only,
    // not from the test that called it.
    void scanAndWait(DuplicatesView *view)
    {
        QAbstractButton *scan = named<QPushButton>(view, QStringLiteral("scanButton"));
        ASSERT_TRUE(scan->isEnabled());
        QTest::mouseClick(scan, Qt::LeftButton);
        // Not running is also true before a search has begun; lastRun tells that one has really
        // ended.
        ASSERT_TRUE(waitFor([&] { return !m_store->dupes().running() && m_store->dupes().lastRun(); }));
    }

    // The header here and the stack in shownContent are found by type alone, so a second widget of
    // either type inside the page could make these helpers read the wrong one.
    QString info(DuplicatesView *view) { return view->findChild<PageHeader *>()->info(); }
    QString barLine(DuplicatesView *view) { return named(view, QStringLiteral("selectedLine"))->text(); }
    QWidget *shownContent(DuplicatesView *view) { return view->findChild<QStackedWidget *>()->currentWidget(); }

    // Rows are made over a few turns of the event loop.
    QWidget *madeRow(DuplicatesView *view, qsizetype row)
    {
        // The result of the wait is not used: if time runs out, rowWidget returns null and the
        // caller gets that null.
        waitFor([&] { return view->groupList()->rowWidget(row) != nullptr; });
        return view->groupList()->rowWidget(row);
    }
    DuplicateGroupRow *fileRow(DuplicatesView *view, qsizetype row)
    {
        // The cast also gives null for a row of another type, such as a FolderGroupRow in folder
        // mode.
        return qobject_cast<DuplicateGroupRow *>(madeRow(view, row));
    }
};

TEST_F(DuplicatesViewTest, BeforeAnySearchEachModeExplainsItself)
{
    copies();
    DuplicatesView *view = page();
    EXPECT_EQ(info(view), QStringLiteral("Find exact copies, look-alike photos and duplicate folders · 0 files · ")
                              + formatByteCount(0));
    auto *find = qobject_cast<QWidget *>(shownContent(view));
    ASSERT_NE(button(find, QStringLiteral("Scan Now")), nullptr);
    auto *picker = view->findChild<SegmentedPicker *>();
    auto *slider = view->findChild<QSlider *>(QStringLiteral("strictness"));
    // Going through the segments as 2, 1, 0 checks exact copies last, after a return from the
    // other modes and not just as the state the page opened in.
    const struct {
        int segment;
        QString label;
        bool folders;
        bool slider;
    } modes[] = {
        {2, QStringLiteral("Duplicate folders"), true, false},
        {1, QStringLiteral("Look-alike photos"), false, true},
        {0, QStringLiteral("Exact copies"), false, false},
    };
    for (const auto &mode : modes) {
        EXPECT_EQ(picker->segment(mode.segment)->text(), mode.label);
        QTest::mouseClick(picker->segment(mode.segment), Qt::LeftButton);
        // Look-alike photos and exact copies share one explanation, so only the folders flag
        // chooses the text.
        EXPECT_EQ(shownContent(view)->findChild<EmptyStateView *>()->description(),
                  DuplicatesView::modeExplanation(mode.folders))
            << mode.label.toStdString();
        // isVisibleTo asks whether the slider would show if the page did, so the answer doesn't
        // depend on the window being on screen.
        EXPECT_EQ(slider->isVisibleTo(view), mode.slider) << mode.label.toStdString();
    }
    // The loop compares the page with the same function that supplies its text, so it would pass
    // with any wording; these two lines pin the words themselves.
    EXPECT_TRUE(DuplicatesView::modeExplanation(true).startsWith(QStringLiteral("Finds folders that hold the same")));
    EXPECT_TRUE(DuplicatesView::modeExplanation(false).startsWith(QStringLiteral("Exact copies are matched by SHA-256")));
}

TEST_F(DuplicatesViewTest, ScanShowsProgressThenGroupsCountsAndSuggestedMarks)
{
    copies();
    DuplicatesView *view = page();
    auto *bar = view->findChild<QProgressBar *>();
    bool sawProgress = false;
    // The bar is looked at inside the signal because it is hidden again once scanAndWait returns.
    // Qt calls slots in the order they were connected, so this one runs after those connected
    // while the page was built and sees what they changed.
    QObject::connect(&m_store->dupes(), &DuplicateModel::runningChanged, view, [&] {
        if (m_store->dupes().running()) {
            sawProgress = bar->isVisibleTo(view);
            EXPECT_EQ(named<QPushButton>(view, QStringLiteral("scanButton"))->text(), QStringLiteral("Scanning…"));
        }
    });
    scanAndWait(view);
    EXPECT_TRUE(sawProgress);
    EXPECT_FALSE(bar->isVisibleTo(view));
    EXPECT_EQ(bar->value(), 1000);

    // Largest reclaimable first: two spare reports, then one spare note.
    ASSERT_EQ(view->groupList()->rowCount(), 2);
    // The file count includes the keepers, while the size is only what could be freed: 2 × 3000 +
    // 1000 = 7000, not the 11,000 bytes all five copies take.
    EXPECT_EQ(info(view), QStringLiteral("2 groups · 5 files · ") + formatByteCount(7000));
    EXPECT_EQ(barLine(view), QStringLiteral("3 files selected · frees ") + formatByteCount(7000));
    DuplicateGroupRow *reports = fileRow(view, 0);
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(named(reports, QStringLiteral("groupHeadline"))->text(), QStringLiteral("3 identical copies"));
    EXPECT_EQ(named(reports, QStringLiteral("groupName"))->text(), QStringLiteral("· report.pdf"));
    EXPECT_EQ(named(reports, QStringLiteral("groupFrees"))->text(), QStringLiteral("frees ") + formatByteCount(6000));

    // Each tile: folder name as label, full path as tooltip, KEEP only on the keeper, keeper unmarked.
    const DuplicateGroup &group = m_store->dupes().groups().first();
    int badges = 0;
    for (const FileItem &item : group.items) {
        QCheckBox *box = reports->markBox(item.path());
        ASSERT_NE(box, nullptr);
        // The inner QFileInfo gives the parent folder and the outer one its last part:
        // ".../Documents/Work/report.pdf" becomes ".../Documents/Work", then "Work". The copies
        // share the name report.pdf, so only the folder tells their boxes apart.
        EXPECT_EQ(box->accessibleName(), QFileInfo(QFileInfo(item.path()).path()).fileName());
        EXPECT_EQ(reports->tile(item.path())->toolTip(), item.path());
        EXPECT_EQ(box->isChecked(), item.path() != group.keep);
        badges += reports->tile(item.path())->findChildren<QWidget *>(QStringLiteral("keepBadge")).size();
    }
    EXPECT_EQ(badges, 1);
}

TEST_F(DuplicatesViewTest, MarksFollowTheBoxesAndSelectSuggestedRestoresThem)
{
    copies();
    DuplicatesView *view = page();
    scanAndWait(view);
    const DuplicateGroup group = m_store->dupes().groups().first();
    // At most one of the first two items is the keeper, so one of them is always a spare,
    // whichever copy the model chose to keep.
    const QString spare = group.items[0].path() == group.keep ? group.items[1].path() : group.items[0].path();
    DuplicateGroupRow *row = fileRow(view, 0);
    // Without a position, mouseClick aims at the widget's centre; (8, 8) aims near its top left
    // corner instead.
    QTest::mouseClick(row->markBox(spare), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(m_store->dupes().marked().contains(spare));
    // One report of 3000 bytes left the selection, so 7000 − 3000 = 4000 remains: the other spare
    // report and the spare note.
    EXPECT_EQ(barLine(view), QStringLiteral("2 files selected · frees ") + formatByteCount(4000));
    // The keeper may be marked by hand; it keeps its badge.
    QTest::mouseClick(row->markBox(group.keep), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(m_store->dupes().marked().contains(group.keep));
    EXPECT_EQ(barLine(view), QStringLiteral("3 files selected · frees ") + formatByteCount(7000));

    QTest::mouseClick(button(view, QStringLiteral("Select suggested")), Qt::LeftButton);
    // The bar reads the same as before this click, since a keeper and a spare of equal size
    // changed places. Only the two box checks below show that the suggestion was restored.
    EXPECT_EQ(barLine(view), QStringLiteral("3 files selected · frees ") + formatByteCount(7000));
    EXPECT_FALSE(row->markBox(group.keep)->isChecked());
    EXPECT_TRUE(row->markBox(spare)->isChecked());

    // The marks are cleared in the model, not through a box, and nothing waits afterwards: the
    // button and the bar must follow the model's change at once.
    m_store->dupes().setMarked({});
    EXPECT_FALSE(button(view, QStringLiteral("Move Selected to Trash"))->isEnabled());
    EXPECT_EQ(barLine(view), QStringLiteral("0 files selected · frees ") + formatByteCount(0));
}

TEST_F(DuplicatesViewTest, CancelMovesNothingAndConfirmPutsTheMarkedFilesInTheTrash)
{
    copies();
    DuplicatesView *view = page();
    scanAndWait(view);
    QTest::mouseClick(button(view, QStringLiteral("Move Selected to Trash")), Qt::LeftButton);
    // The click has returned while the question is still open, so the page must not block in a
    // nested event loop while it waits for the answer.
    QMessageBox *box = view->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isModal());
    EXPECT_EQ(box->text(), QStringLiteral("Move 3 files to the Trash?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("You can restore them from the Trash until you empty it."));
    answer(box, false);
    // The old question must be gone before the next click, or confirmation() could return the
    // wrong box. The box pointer is not used after this.
    EXPECT_TRUE(waitFor([&] { return !view->confirmation(); }));
    // Stricter than an empty trash: the folder itself must not have been created by a cancelled
    // move.
    EXPECT_FALSE(QDir(trashFolder()).exists());
    EXPECT_EQ(m_store->dupes().marked().size(), 3);

    // A copy of the suggested marks, kept so they can be put back after the single-file case and
    // checked on disk after the model has dropped them.
    const QSet<QString> marked = m_store->dupes().marked();
    // One file marked: the question and the bar count it in the singular.
    m_store->dupes().setMarked({*marked.cbegin()});
    // A QSet has no fixed order, so the one marked file may have 3000 or 1000 bytes; the check
    // therefore stops before the freed size.
    EXPECT_TRUE(barLine(view).startsWith(QStringLiteral("1 file selected · ")));
    QTest::mouseClick(button(view, QStringLiteral("Move Selected to Trash")), Qt::LeftButton);
    ASSERT_NE(view->confirmation(), nullptr);
    EXPECT_EQ(view->confirmation()->text(), QStringLiteral("Move 1 file to the Trash?"));
    answer(view->confirmation(), false);
    EXPECT_TRUE(waitFor([&] { return !view->confirmation(); }));
    m_store->dupes().setMarked(marked);
    QTest::mouseClick(button(view, QStringLiteral("Move Selected to Trash")), Qt::LeftButton);
    answer(view->confirmation(), true);
    // With its spares gone, each group is down to one file and is no longer a duplicate, so both
    // rows go.
    ASSERT_TRUE(waitFor([&] { return view->groupList()->rowCount() == 0; }));
    for (const QString &path : marked)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    // Two of the three files are called report.pdf, so a count of 3 also shows that neither
    // replaced the other in the trash.
    EXPECT_EQ(QDir(trashFolder()).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(view->groupList()->rowCount(), 0);
    EXPECT_TRUE(m_store->lastError().isNull());
    auto *state = qobject_cast<EmptyStateView *>(shownContent(view));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->title(), QStringLiteral("No duplicates found"));
}

TEST_F(DuplicatesViewTest, EveryCopyTickedSaysSoAndNoKeyMovesAnything)
{
    copies();
    DuplicatesView *view = page();
    scanAndWait(view);
    const DuplicateGroup group = m_store->dupes().groups().last();
    // Row 1 is the note group, the last of the two. Its spare is already marked, so ticking the
    // keeper as well leaves no unmarked copy, which is what the warning counts as 1 group.
    fileRow(view, 1)->markBox(group.keep)->click();
    QTest::mouseClick(button(view, QStringLiteral("Move Selected to Trash")), Qt::LeftButton);
    QMessageBox *box = view->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->informativeText().startsWith(QStringLiteral("No copy of 1 group would stay")))
        << box->informativeText().toStdString();
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
    // Return takes the default: nothing moves.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !view->confirmation(); }));
    for (const FileItem &item : group.items)
        EXPECT_TRUE(QFile::exists(item.path()));

    // With the suggestion too, Cancel is the default, and Escape cancels.
    QTest::mouseClick(button(view, QStringLiteral("Select suggested")), Qt::LeftButton);
    // Return and the keypad's Enter are separate keys in Qt and both can press a default button,
    // so each is tried. A fresh question is opened for every key, since each one closes it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::mouseClick(button(view, QStringLiteral("Move Selected to Trash")), Qt::LeftButton);
        ASSERT_NE(view->confirmation(), nullptr);
        EXPECT_EQ(view->confirmation()->defaultButton(), view->confirmation()->button(QMessageBox::Cancel));
        QTest::keyClick(view->confirmation(), key);
        EXPECT_TRUE(waitFor([&] { return !view->confirmation(); }));
    }
    for (const DuplicateGroup &each : m_store->dupes().groups()) {
        for (const FileItem &item : each.items)
            EXPECT_TRUE(QFile::exists(item.path()));
    }
    // Four questions were dismissed in this test, one with every note ticked and three with the
    // suggestion, and none may have created the trash folder.
    EXPECT_FALSE(QDir(trashFolder()).exists());
}

TEST_F(DuplicatesViewTest, AFileChangedSinceTheSearchStaysAndIsNamedNoFreedSizeClaimed)
{
    copies();
    DuplicatesView *view = page();
    scanAndWait(view);
    const DuplicateGroup group = m_store->dupes().groups().first();
    // The loop ends with the last copy that isn't the keeper, which is therefore one of the marked
    // files.
    QString changed;
    for (const FileItem &item : group.items) {
        if (item.path() != group.keep)
            changed = item.path();
    }
    // Appending four bytes makes the file 3004 bytes long and no longer equal to the keeper, while
    // the results still describe it as it was when searched.
    QFile edit(changed);
    ASSERT_TRUE(edit.open(QIODevice::Append));
    edit.write("more");
    edit.close();

    QTest::mouseClick(button(view, QStringLiteral("Move Selected to Trash")), Qt::LeftButton);
    answer(view->confirmation(), true);
    // The other two marked files do move, so an error is set even though the move partly
    // succeeded; the test waits for that error and not for an empty list.
    ASSERT_TRUE(waitFor([&] { return !m_store->lastError().isNull(); }));
    EXPECT_TRUE(QFile::exists(changed));
    EXPECT_TRUE(m_store->lastError().startsWith(QStringLiteral("Couldn't move 1 item to the Trash.")));
    // QString::replace changes the string it is called on, so a copy is shortened and the real
    // path stays usable for the checks on the marks. The message names the file with the home
    // folder written as "~".
    QString shown = changed;
    EXPECT_TRUE(m_store->lastError().contains(shown.replace(QDir::homePath(), QStringLiteral("~"))))
        << m_store->lastError().toStdString();
    // The file that stayed is still marked in its group; the bar claims only it.
    EXPECT_EQ(m_store->dupes().marked(), QSet<QString>({changed}));
    // The 3000 is the file's size as searched, without the four bytes added since.
    EXPECT_EQ(barLine(view), QStringLiteral("1 file selected · frees ") + formatByteCount(3000));
    // The other spare report and the spare note moved; one file that can't go doesn't hold the
    // rest back.
    EXPECT_EQ(QDir(trashFolder()).entryList(QDir::Files).size(), 2);
}

TEST_F(DuplicatesViewTest, FolderModeMarksTrashesAndKeepsAFolderThatStayed)
{
    // Project holds 60,000 + 50,000 bytes and Photos 70,000 + 40,000, so each spare folder frees
    // 110,000 and the two together 220,000. As the groups tie in size, the test relies on neither
    // coming first.
    const QByteArray a(60'000, 'a');
    const QByteArray b(50'000, 'b');
    const QByteArray c(70'000, 'c');
    const QByteArray d(40'000, 'd');
    makeLibraryOf({file(QStringLiteral("Documents/Project/a.bin"), a), file(QStringLiteral("Documents/Project/b.bin"), b),
                   file(QStringLiteral("Documents/Backup/Project/a.bin"), a),
                   file(QStringLiteral("Documents/Backup/Project/b.bin"), b),
                   file(QStringLiteral("Documents/Photos/c.bin"), c), file(QStringLiteral("Documents/Photos/d.bin"), d),
                   file(QStringLiteral("Downloads/Photos/c.bin"), c), file(QStringLiteral("Downloads/Photos/d.bin"), d)});
    DuplicatesView *view = page();
    // The mode is chosen before the search, because changing it afterwards discards the results.
    QTest::mouseClick(view->findChild<SegmentedPicker *>()->segment(2), Qt::LeftButton);
    scanAndWait(view);
    const QList<FolderGroup> groups = m_store->dupes().folderGroups();
    ASSERT_EQ(groups.size(), 2);
    ASSERT_EQ(view->groupList()->rowCount(), 2);
    EXPECT_EQ(info(view), QStringLiteral("2 groups · 4 files · ") + formatByteCount(220'000));
    EXPECT_EQ(barLine(view), QStringLiteral("2 folders selected · frees ") + formatByteCount(220'000));
    auto *first = qobject_cast<FolderGroupRow *>(madeRow(view, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(named(first, QStringLiteral("groupHeadline"))->text(), QStringLiteral("2 identical folders"));

    // A file saved into one marked folder since the search: that folder must not go.
    QString stays;
    QString goes;
    // Each group has a keeper and one other folder, so two paths come out: the first fills stays,
    // and the second, finding stays filled, lands in goes.
    for (const FolderGroup &group : groups) {
        for (const FolderInfo &folder : group.folders) {
            if (folder.path == group.keep)
                continue;
            (stays.isEmpty() ? stays : goes) = folder.path;
        }
    }
    // createFile is given a path relative to the test's home folder, so the absolute folder path
    // is converted first.
    m_home.createFile(QDir(m_home.path()).relativeFilePath(stays + QStringLiteral("/new.txt")), "new");
    QTest::mouseClick(button(view, QStringLiteral("Move Selected to Trash")), Qt::LeftButton);
    EXPECT_EQ(view->confirmation()->text(), QStringLiteral("Move 2 folders to the Trash?"));
    answer(view->confirmation(), true);
    // Waits for the error and the shorter list together, so the checks below don't run when only
    // one of them has arrived.
    ASSERT_TRUE(waitFor([&] { return !m_store->lastError().isNull() && view->groupList()->rowCount() == 1; }));
    EXPECT_TRUE(QDir(stays).exists());
    EXPECT_FALSE(QDir(goes).exists());
    EXPECT_TRUE(inTrash(QFileInfo(goes).fileName()));
    EXPECT_TRUE(m_store->lastError().contains(QStringLiteral("Couldn't move 1 item")));
    // The folder that stayed is still in the results, still marked.
    EXPECT_EQ(m_store->dupes().folderGroups().size(), 1);
    EXPECT_EQ(m_store->dupes().markedFolders(), QSet<QString>({stays}));
    EXPECT_EQ(view->groupList()->rowCount(), 1);
}

TEST_F(DuplicatesViewTest, ModeChangeDuringASearchKeepsItsResultsForItsMode)
{
    copies();
    DuplicatesView *view = page();
    QTest::mouseClick(named<QPushButton>(view, QStringLiteral("scanButton")), Qt::LeftButton);
    // The search must still be under way here. Had it ended, the click on the next line would be a
    // change after a search, which clears the results this test expects to be kept.
    ASSERT_TRUE(m_store->dupes().running());
    QTest::mouseClick(view->findChild<SegmentedPicker *>()->segment(2), Qt::LeftButton);
    EXPECT_EQ(m_store->dupes().mode(), DuplicateModel::Mode::folders);
    ASSERT_TRUE(waitFor([&] { return !m_store->dupes().running(); }));
    // The two file groups arrive although the model is now in folder mode: a running search stores
    // its result under the mode it was started in.
    EXPECT_EQ(m_store->dupes().groups().size(), 2);
    // Folder mode shows its own (empty) list.
    EXPECT_EQ(view->groupList()->rowCount(), 0);
    QTest::mouseClick(view->findChild<SegmentedPicker *>()->segment(0), Qt::LeftButton);
    // A mode change after the search starts over.
    EXPECT_TRUE(m_store->dupes().groups().isEmpty());
    EXPECT_FALSE(m_store->dupes().lastRun());
}

TEST_F(DuplicatesViewTest, EmptyLibraryDisablesScanButScanNowEndsInNoDuplicates)
{
    makeLibraryOf({});
    DuplicatesView *view = page();
    EXPECT_FALSE(named<QPushButton>(view, QStringLiteral("scanButton"))->isEnabled());
    // An empty library disables the button scanAndWait uses, so this test clicks the one in the
    // empty state and does its own waiting.
    QAbstractButton *scanNow = named<QPushButton>(view, QStringLiteral("scanNowButton"));
    ASSERT_TRUE(scanNow->isEnabled());
    QTest::mouseClick(scanNow, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return m_store->dupes().lastRun().has_value(); }));
    auto *state = qobject_cast<EmptyStateView *>(shownContent(view));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->title(), QStringLiteral("No duplicates found"));
    EXPECT_EQ(state->description(), QStringLiteral("Nice and tidy."));
    EXPECT_EQ(info(view), QStringLiteral("0 groups · 0 files · ") + formatByteCount(0));
}

TEST_F(DuplicatesViewTest, ThousandsOfGroupsMakeOnlyTheRowsInView)
{
    makeLibraryOf({});
    QList<DuplicateGroup> groups;
    // Group 7 holds Documents/0/f7.txt and Documents/1/f7.txt, both of 107 bytes. The files exist
    // only as items in the model; nothing is written to disk or searched.
    for (int index = 0; index < 5000; ++index) {
        DuplicateGroup group;
        group.id = QUuid::createUuid();
        for (int copy = 0; copy < 2; ++copy) {
            group.items.append(FileItem(fields(QStringLiteral("Documents/%1/f%2.txt").arg(copy).arg(index),
                                               FileCategory::documents, 100 + index)));
        }
        group.keep = group.items.first().path();
        groups.append(group);
    }
    DuplicatesView *view = page();
    // Hands the groups to the model after the page is built, so the page has to pick them up from
    // the model's change.
    m_store->dupes().applyFileResult(groups);
    EXPECT_EQ(view->groupList()->rowCount(), 5000);
    // Counted without waiting, so this covers the rows made at once: some must exist, but far
    // fewer than the 5000 in the list.
    const int made = int(view->groupList()->findChildren<DuplicateGroupRow *>().size());
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 20);
    // The target row must exist as soon as the call returns, and row 0, now far out of view, must
    // be gone by then too.
    view->groupList()->scrollToRow(4999);
    EXPECT_NE(view->groupList()->rowWidget(4999), nullptr);
    EXPECT_EQ(view->groupList()->rowWidget(0), nullptr);
}

TEST_F(DuplicatesViewTest, ALargeResultFillsTheListInSlicesKeepingTheRowsShown)
{
    QList<FileItem> files;
    const int pairs = 2500;
    for (int index = 0; index < pairs; ++index) {
        // Both files of a pair get the same bytes and different pairs get different ones: index 41
        // writes "41" twice, "4141", to A and to B. That makes 2500 groups with one spare each,
        // hence the 2500 files selected at the end.
        const QByteArray bytes = QByteArray::number(index).repeated(1 + index % 40);
        files.append(file(QStringLiteral("Documents/A/%1.txt").arg(index), bytes));
        files.append(file(QStringLiteral("Documents/B/%1.txt").arg(index), bytes));
    }
    makeLibraryOf(files);
    DuplicatesView *view = page();
    // After the page's own handler, which was connected first.
    QList<qsizetype> rowCounts;
    // A QPointer turns null when its widget is deleted, so the comparison in the handler never
    // uses a dangling address.
    QPointer<QWidget> firstRow;
    bool firstRowMadeAgain = false;
    QObject::connect(&m_store->dupes(), &DuplicateModel::groupsChanged, view, [&] {
        rowCounts.append(view->groupList()->rowCount());
        QWidget *row = view->groupList()->rowWidget(0);
        // Once true it stays true. Nothing counts until a first row has been seen; after that, a
        // different widget or none at all in row 0 while the old one lives counts as a change.
        firstRowMadeAgain = firstRowMadeAgain || (firstRow && row != firstRow);
        if (row)
            firstRow = row;
    });
    scanAndWait(view);
    ASSERT_GE(rowCounts.size(), 3) << "the result came in one piece";
    // Counts that never fall show that each slice adds to the list and doesn't clear it and start
    // again.
    EXPECT_TRUE(std::is_sorted(rowCounts.cbegin(), rowCounts.cend()));
    EXPECT_EQ(view->groupList()->rowCount(), pairs);
    EXPECT_FALSE(firstRowMadeAgain);
    EXPECT_TRUE(barLine(view).startsWith(QStringLiteral("2500 files selected")));
}

} // namespace

namespace {

TEST_F(DuplicatesViewTest, TheMenuKeyOnACopysBoxOpensThatFilesMenuAtItsTile)
{
    copies();
    DuplicatesView *view = page();
    scanAndWait(view);
    DuplicateGroupRow *row = fileRow(view, 0);
    ASSERT_NE(row, nullptr);
    const QString path = m_store->dupes().groups().first().items.last().path();
    QCheckBox *box = row->markBox(path);
    ASSERT_NE(box, nullptr);
    // Installed before the key is sent, since it is what this test relies on to turn the Menu key
    // into a context menu.
    ContextMenuKeys::install();
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Menu);
    auto *menu = qobject_cast<FileActionsMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The menu is for the focused copy alone, although three files are marked at this point.
    EXPECT_EQ(menu->paths(), QStringList{path});
    // At the box, whose place the keyboard names (not the mouse's).
    EXPECT_LE((menu->pos() - box->mapToGlobal(box->rect().center())).manhattanLength(), 2);
    // An open popup takes the keyboard and mouse input, so it is closed before the test ends.
    menu->close();
}

TEST_F(DuplicatesViewTest, FolderRowsShowHomeAsTildeOnlyForFoldersInsideIt)
{
    makeLibraryOf({});
    // Folders beside home whose names begin with its name are not in it.
    const QString home = QDir::homePath();
    // With a home of /home/u these are /home/u/Documents/P, /home/uba/P, /home/uba/P copy and
    // /srv/home/u/P. Matching the prefix without its slash would shorten the middle two wrongly,
    // and replacing the text wherever it occurs would also spoil the last.
    const QStringList folders{home + QStringLiteral("/Documents/P"), home + QStringLiteral("ba/P"),
                              home + QStringLiteral("ba/P copy"), QStringLiteral("/srv") + home + QStringLiteral("/P")};
    const QStringList expected{QStringLiteral("~/Documents/P"), home + QStringLiteral("ba/P"),
                               home + QStringLiteral("ba/P copy"), QStringLiteral("/srv") + home + QStringLiteral("/P")};
    FolderGroup group;
    for (const QString &folder : folders)
        group.folders.append({folder, 1, 10, QDateTime::currentDateTime()});
    group.keep = folders.first();
    // The row is built directly from the group, without a page or a search, so the folders need
    // not exist on disk.
    FolderGroupRow row(group, m_store->dupes());
    QStringList shown;
    // The labels are compared as a list, so they must also come in the order of the group's
    // folders.
    for (const ElidedLabel *label : row.findChildren<ElidedLabel *>(QStringLiteral("folderPath")))
        shown.append(label->text());
    EXPECT_EQ(shown, expected);
}

} // namespace
