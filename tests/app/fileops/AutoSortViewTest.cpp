// The auto-sort page over a real library in a temporary home: rules, the
// editor, waiting counts, the preview, Sort Now and Undo with their texts.
#include "app/PaletteScreenshots.h"
#include "app/TabWalk.h"
#include "app/WindowFixture.h"

#include "Vantrello/app/fileops/AutoSortView.h"
#include "Vantrello/app/fileops/ResultLine.h"
#include "Vantrello/app/fileops/RuleEditor.h"
#include "Vantrello/app/fileops/RuleRow.h"
#include "Vantrello/app/fileops/SortDestination.h"
#include "Vantrello/app/shell/ElidedLabel.h"
#include "Vantrello/search/TextIndex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

// Drives the sorting page with clicks and keys over files on disk, then checks its texts, the
// sorter's rules and the folders. A test calls makeFiles first, since it builds the store that
// page needs, and in most cases sets rules on m_sorter before it calls page. Later changes reach
// m_sorter through the page or directly, and the page catches up on the event loop, so rendered or
// waitFor has to run before its rows and plan are read again. Two groups work without the fixture:
// one for how destinations are written, one for the rule editor's Tab order.
class AutoSortViewTest : public WindowFixture
{
protected:
    // The page is built on the store, m_app and the sorter, so this hook lets go of it for them.
    // Resetting an empty pointer does nothing, so a test that never called page is fine too.
    void destroyViews() override { m_view.reset(); }

    // Real files in the temporary home, read by the real scanner.
    void makeFiles(const QStringList &relativePaths)
    {
        // The content carries the file's own path, so files with different paths never have equal
        // contents.
        for (const QString &path : relativePaths)
            m_home.createFile(path, "contents of " + path.toUtf8());
        // The store has to exist before the hooks take their guarded pointer to it. Taken earlier,
        // the pointer would be null and both hooks would quietly do nothing.
        makeStore();
        // The refresh runs later, possibly after this test: only while the
        // store is there.
        const QPointer<LibraryStore> store(m_store.get());
        // The first hook carries the text index over to the new paths, the second rescans the
        // library so that the page can plan again from what is really on disk. A test that wants
        // the page to keep its old plan replaces these hooks after this call.
        m_sorter->setHooks({
            [store](const QList<RenameRecord> &moves) {
                for (const RenameRecord &move : moves) {
                    if (store)
                        store->textIndex().move(move.from, move.to);
                }
            },
            [store] {
                if (store)
                    store->refresh();
            },
            {},
        });
        // Waits for the first scan, so that a page built next starts from a store that knows the
        // files. A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(refreshAndWait());
    }

    // Builds the page from the rules the sorter has now and returns once its first plan is shown.
    // The reference is good until the next call or destroyViews, as both delete the page it refers
    // to.
    AutoSortView &page()
    {
        m_view = std::make_unique<AutoSortView>(*m_store, *m_app, *m_sorter);
        m_view->resize(900, 900);
        // A widget counts as visible only when its window is shown. Without this, the checks that
        // something is visible and the wait for rows in rendered could not succeed.
        m_view->show();
        rendered(); // laid out
        return *m_view;
    }

    // Each call makes a new id, so two rules with the same texts stay distinct. The kind is the
    // stored key, such as "documents", not the picker's text. The fields not set here keep
    // SortRule's defaults; the counting tests rely on a new rule being enabled.
    static SortRule rule(const QString &name, const QString &extensions, const QString &destination,
                         const QString &kind = {})
    {
        SortRule made;
        made.id = QUuid::createUuid();
        made.name = name;
        made.extensions = extensions;
        made.kind = kind;
        made.destination = destination;
        return made;
    }

    // Until the page shows the plan of what it was last told, and whatever
    // closing a sheet left to delete is gone. Rows made by the last
    // rendering are shown on a later turn of the event loop; a click on one
    // not shown yet would go nowhere.
    void rendered()
    {
        // The rows are fetched again at each poll, because a rendering may have replaced those
        // seen before. With no rules there are no rows, all_of is true, and being up to date is
        // enough.
        ASSERT_TRUE(waitFor([&] {
            if (!m_view->isUpToDate())
                return false;
            const QList<RuleRow *> rows = m_view->ruleRows();
            return std::all_of(rows.cbegin(), rows.cend(), [](const RuleRow *row) { return row->isVisible(); });
        }));
        // Plain event processing can leave deleteLater requests pending, so they are delivered by
        // hand. Pointers to a closed editor or to replaced rows must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Clicks Sort Now or Undo Last Sort and waits until the sort or undo is
    // over.
    void clickAndWait(QPushButton *button)
    {
        // The page enables its buttons again once it has shown the last
        // operation's outcome.
        ASSERT_TRUE(waitFor([&] { return button->isEnabled(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        // Only the file operation is over here; the page's plan may still lag behind, so callers
        // wait separately for the header or the rows. If the click started nothing, this passes at
        // once, which is why callers also check the result.
        ASSERT_TRUE(waitFor([&] { return !m_sorter->operation().isRunning(); }));
    }

    // Gives one entry per row in rule order, with "-" where the count is hidden, for instance "-",
    // "3 waiting" when the first of two rules is off. Asking for visibility relative to the row
    // keeps the answer right for rows that are not on screen yet.
    QStringList waiting() const
    {
        QStringList counts;
        for (RuleRow *row : m_view->ruleRows()) {
            const auto *label = row->findChild<QLabel *>(QStringLiteral("ruleWaiting"));
            counts.append(label->isVisibleTo(row) ? label->text() : QStringLiteral("-"));
        }
        return counts;
    }

    // Opens "Add Rule" and picks the entry with this text.
    void pickFromAddMenu(const QString &text)
    {
        // The menu is never popped up: the action is triggered directly, which runs what is
        // connected to it as a click would. A FAIL in here does not stop the test, so callers
        // check afterwards that an editor came up.
        QMenu *menu = m_view->addRuleButton()->menu();
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions()) {
            // The action's text carries escaped ampersands, and iconText gives it without them, so
            // callers pass the name as the user reads it. Returning at the first match also keeps
            // the failure below from being reached.
            if (action->iconText() == text)
                return action->trigger();
        }
        FAIL() << "no menu entry " << text.toStdString();
    }

    std::unique_ptr<AutoSortView> m_view;
};

TEST_F(AutoSortViewTest, WithoutRulesNothingCanBeSorted)
{
    makeFiles({QStringLiteral("Downloads/a.pdf")});
    // Switched on before any rule exists, so that the switch below is both checked and disabled:
    // the sorter's setting decides the check mark, the lack of rules decides whether it can be
    // clicked.
    m_sorter->setAutoEnabled(true);
    AutoSortView &view = page();
    EXPECT_TRUE(view.emptyRulesLabel()->isVisible());
    EXPECT_EQ(view.emptyRulesLabel()->text(), QStringLiteral("No rules yet. Add one from a template — for example, "
                                                             "move installers into their own folder."));
    EXPECT_FALSE(view.rulesCaption()->isVisible());
    // Disabled whatever its state.
    EXPECT_TRUE(view.autoSwitch()->isChecked());
    EXPECT_FALSE(view.autoSwitch()->isEnabled());
    EXPECT_EQ(view.previewHeader()->text(), QStringLiteral("Nothing to sort right now"));
    // Zero takes the plural, as larger counts do; only a count of one reads "File".
    EXPECT_EQ(view.sortButton()->text(), QStringLiteral("Sort 0 Files Now"));
    EXPECT_FALSE(view.sortButton()->isEnabled());
    EXPECT_FALSE(view.undoButton()->isVisible());
    EXPECT_FALSE(view.previewList()->isVisible());
    EXPECT_FALSE(view.resultLine()->isVisible());
}

TEST_F(AutoSortViewTest, TemplateNamesShowTheirAmpersands)
{
    makeFiles({});
    AutoSortView &view = page();
    QStringList shown;
    for (QAction *action : view.addRuleButton()->menu()->actions()) {
        // Separators and entries that open a submenu add no rule themselves, so they are left out
        // of the comparison.
        if (action->isSeparator() || action->menu())
            continue;
        // No letter of a name becomes a shortcut, and "&" is shown as it is.
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
        shown.append(action->iconText());
    }
    QStringList names;
    for (const SortRule &rule : SortRule::templates())
        names.append(rule.name);
    names.append(QStringLiteral("Custom Rule…"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Screenshots & images")));
    // Only the tail is compared: other entries may come before the templates, but the templates
    // must follow in their own order with the custom rule last. With 10 entries shown and 8 names,
    // mid(2) yields the 8 to compare.
    EXPECT_EQ(shown.mid(shown.size() - names.size()), names);
}

TEST_F(AutoSortViewTest, StoredRulesSetAsideAreMentioned)
{
    const SortRule good = rule(QStringLiteral("PDFs"), QStringLiteral("pdf"), QStringLiteral("~/Documents/PDFs"));
    // Both broken copies differ from the good rule in one field: here a key is gone, in the next
    // one a switch holds text instead of a boolean. Each is enough to set a rule aside, which
    // makes the 2 in the note.
    QJsonObject bad = good.toJson();
    bad.remove(QStringLiteral("nameContains"));
    QJsonObject worse = good.toJson();
    worse.insert(QStringLiteral("enabled"), QStringLiteral("yes"));
    m_defaults->setValue(QStringLiteral("sortRules"),
                         QString::fromUtf8(QJsonDocument(QJsonArray{good.toJson(), bad, worse}).toJson()));
    // A new sorter is needed to pick up the rules stored just above. It has to be in place before
    // makeFiles, which sets its hooks on the current m_sorter, and before the page is built on it.
    m_sorter = std::make_unique<AutoSorter>(*m_defaults, sortUndoRecordPath());
    makeFiles({});
    AutoSortView &view = page();
    EXPECT_EQ(view.ruleRows().size(), 1);
    EXPECT_TRUE(view.setAsideNote()->isVisible());
    EXPECT_EQ(view.setAsideNote()->text(), QStringLiteral("2 saved rules couldn't be read and were set aside."));

    // Still told after the readable rules were saved again.
    m_sorter->setRules({});
    rendered();
    EXPECT_TRUE(view.setAsideNote()->isVisible());
}

TEST_F(AutoSortViewTest, RulesComeFromTemplatesAndCustomRules)
{
    makeFiles({});
    AutoSortView &view = page();
    const SortRule &first = SortRule::templates().first();

    // The same template twice gives two rules, each with its own id.
    for (int i = 0; i < 2; ++i) {
        pickFromAddMenu(first.name);
        ASSERT_NE(view.editor(), nullptr);
        EXPECT_EQ(view.editor()->nameField()->text(), first.name);
        QTest::mouseClick(view.editor()->saveButton(), Qt::LeftButton);
        // The saved rule has to be drawn and the closed sheet deleted before the next round opens
        // another editor.
        rendered();
    }
    ASSERT_EQ(m_sorter->rules().size(), 2);
    EXPECT_NE(m_sorter->rules()[0].id, m_sorter->rules()[1].id);
    // The template's own id is not taken over either, otherwise the first rule made from it would
    // share its id with the template.
    EXPECT_NE(m_sorter->rules()[0].id, first.id);
    rendered();
    EXPECT_EQ(view.ruleRows().size(), 2);
    EXPECT_TRUE(view.rulesCaption()->isVisible());
    EXPECT_FALSE(view.emptyRulesLabel()->isVisible());

    // A custom rule starts without conditions: the warning shows and it cannot
    // be saved; a blank name blocks saving without a warning of its own.
    pickFromAddMenu(QStringLiteral("Custom Rule…"));
    RuleEditor *editor = view.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Sorting Rule"));
    EXPECT_EQ(editor->size(), QSize(520, 560));
    // Once shown, the title keeps its margin and the buttons follow the
    // last section closely, with no wide empty band between.
    ASSERT_TRUE(waitFor([&] { return editor->isVisible(); }));
    EXPECT_GE(editor->titleLabel()->mapTo(editor, QPoint()).x(), 20);
    EXPECT_GE(editor->titleLabel()->mapTo(editor, QPoint()).y(), 20);
    const QList<QGroupBox *> sections = editor->findChildren<QGroupBox *>();
    ASSERT_FALSE(sections.isEmpty());
    // findChildren follows the object tree, not the position on screen, so this counts on the
    // bottom section being the last one added.
    const QWidget *last = sections.last();
    // Maps the section's lower edge into the editor's coordinates, where it can be compared with
    // the top of the Save button. A section ending at 430 with the button at 490 leaves a gap of
    // 60, within the limit of 80.
    const int lastBottom = last->mapTo(editor, QPoint(0, last->height())).y();
    EXPECT_LT(editor->saveButton()->mapTo(editor, QPoint()).y() - lastBottom, 80);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("New rule"));
    EXPECT_EQ(editor->folderField()->text(), QStringLiteral("~/Documents"));
    EXPECT_EQ(editor->kindPicker()->currentText(), QStringLiteral("Any kind"));
    // "Add at least one condition…"
    const QWidget *conditionNote = editor->findChild<QWidget *>(QStringLiteral("conditionWarning"));
    ASSERT_NE(conditionNote, nullptr);
    // isHidden asks for the note's own state and not for that of its parents, so the answer
    // depends only on what the editor decided about the warning.
    EXPECT_FALSE(conditionNote->isHidden());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->extensionsField()->setText(QStringLiteral("pdf"));
    EXPECT_TRUE(conditionNote->isHidden());
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    // A name of nothing but spaces and a tab counts as blank, so it is not enough to test the
    // field for being empty.
    editor->nameField()->setText(QStringLiteral(" \t "));
    EXPECT_TRUE(conditionNote->isHidden());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->nameField()->setText(QStringLiteral("PDFs"));
    // The picker shows "Documents" while the saved rule holds the key "documents", as checked
    // below.
    editor->kindPicker()->setCurrentIndex(editor->kindPicker()->findText(QStringLiteral("Documents")));
    // Return in a field saves just as the button does. New rules go to the end of the list, so
    // this one is found at index 2.
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    rendered();
    ASSERT_EQ(m_sorter->rules().size(), 3);
    EXPECT_EQ(m_sorter->rules()[2].name, QStringLiteral("PDFs"));
    EXPECT_EQ(m_sorter->rules()[2].kind, QStringLiteral("documents"));
    EXPECT_EQ(m_sorter->rules()[2].extensions, QStringLiteral("pdf"));

    // Cancelling adds nothing, also for a new rule.
    pickFromAddMenu(first.name);
    ASSERT_NE(view.editor(), nullptr);
    QTest::mouseClick(view.editor()->cancelButton(), Qt::LeftButton);
    rendered();
    EXPECT_EQ(m_sorter->rules().size(), 3);

    // Editing keeps the rule's place.
    rendered();
    // Rows stand in the order of the sorter's rules, so row 0 edits rules()[0]. The row is looked
    // up only after rendered, since a click on one not shown yet would be lost.
    QTest::mouseClick(view.ruleRows()[0]->findChild<QPushButton *>(QStringLiteral("ruleEdit")), Qt::LeftButton);
    ASSERT_NE(view.editor(), nullptr);
    view.editor()->nameField()->setText(QStringLiteral("Renamed"));
    QTest::mouseClick(view.editor()->saveButton(), Qt::LeftButton);
    rendered();
    ASSERT_EQ(m_sorter->rules().size(), 3);
    EXPECT_EQ(m_sorter->rules()[0].name, QStringLiteral("Renamed"));

    // Deleting takes effect at once.
    rendered();
    QTest::mouseClick(view.ruleRows()[0]->findChild<QToolButton *>(QStringLiteral("ruleDelete")), Qt::LeftButton);
    // Checked before any waiting: the click changes the sorter's list directly, and only the rows
    // need a later rendering to follow.
    EXPECT_EQ(m_sorter->rules().size(), 2);
    rendered();
    EXPECT_EQ(view.ruleRows().size(), 2);
}

// The home folder is passed in as an argument, so the expected texts do not depend on the account
// that runs the tests.
TEST(SortDestinationTest, ShownAndStoredWithTheHomeFolderAsTilde)
{
    const QString home = QStringLiteral("/home/ann");
    // The cases sit at the edges of recognising the home folder: a trailing slash is dropped, the
    // home itself becomes a bare "~", and /home/anna is left alone although its text starts with
    // /home/ann. Paths outside the home and relative ones come back as they were.
    const struct
    {
        QString destination;
        QString shown;
    } shown[] = {
        {QStringLiteral("~/Documents/PDFs"), QStringLiteral("~/Documents/PDFs")},
        {QStringLiteral("~"), QStringLiteral("~")},
        {QStringLiteral("/home/ann/Documents/PDFs/"), QStringLiteral("~/Documents/PDFs")},
        {QStringLiteral("/home/ann"), QStringLiteral("~")},
        {QStringLiteral("/home/anna/Stuff"), QStringLiteral("/home/anna/Stuff")},
        {QStringLiteral("/media/disk/Installers"), QStringLiteral("/media/disk/Installers")},
        {QStringLiteral("Sorted"), QStringLiteral("Sorted")},
    };
    for (const auto &[destination, expected] : shown)
        EXPECT_EQ(shownDestination(destination, home), expected) << destination.toStdString();

    EXPECT_EQ(storedDestination(QStringLiteral("/home/ann"), home), QStringLiteral("~"));
    EXPECT_EQ(storedDestination(QStringLiteral("/home/ann/Documents/Bills"), home), QStringLiteral("~/Documents/Bills"));
    // Whole folder names count when storing, too. Cutting off the text /home/ann here would leave
    // "~a/Bills", a different place.
    EXPECT_EQ(storedDestination(QStringLiteral("/home/anna/Bills"), home), QStringLiteral("/home/anna/Bills"));
    EXPECT_EQ(storedDestination(QStringLiteral("/media/disk"), home), QStringLiteral("/media/disk"));
}

TEST_F(AutoSortViewTest, WaitingCountsFollowTheFirstMatchingActiveRule)
{
    // Three of the five files are to be sorted: a.pdf and b.pdf by the first rule and c.docx by
    // the second. Nothing matches d.zip, and e.pdf matches by its ending but does not lie in
    // Downloads, so it is not counted.
    makeFiles({QStringLiteral("Downloads/a.pdf"), QStringLiteral("Downloads/b.pdf"), QStringLiteral("Downloads/c.docx"),
               QStringLiteral("Downloads/d.zip"), QStringLiteral("Documents/e.pdf")});
    SortRule pdfs = rule(QStringLiteral("PDFs"), QStringLiteral("pdf"), QStringLiteral("~/Documents/PDFs"));
    // Without extensions the rule matches by kind alone. PDFs are of that kind as well, so both
    // rules fit a.pdf and b.pdf, and only the order of the rules decides who gets them.
    SortRule documents = rule(QStringLiteral("Documents"), QString(), m_home.filePath(QStringLiteral("Documents/All")),
                              QStringLiteral("documents"));
    m_sorter->setRules({pdfs, documents});
    AutoSortView &view = page();
    EXPECT_EQ(waiting(), (QStringList{QStringLiteral("2 waiting"), QStringLiteral("1 waiting")}));
    // The full path inside the home folder is shown with "~".
    EXPECT_TRUE(view.ruleRows()[1]->findChild<ElidedLabel *>(QStringLiteral("ruleSummary"))->text().endsWith(QStringLiteral("  →  ~/Documents/All")));
    EXPECT_EQ(view.previewHeader()->text(), QStringLiteral("Ready to sort · 3 files"));
    EXPECT_EQ(view.previewList()->model()->rowCount(), 3);

    // Switched off: drawn faded, no count; the later rule takes its files.
    QTest::mouseClick(view.ruleRows()[0]->findChild<QCheckBox *>(QStringLiteral("ruleSwitch")), Qt::LeftButton);
    EXPECT_FALSE(m_sorter->rules()[0].enabled);
    // With the first rule off, its two PDFs fall to the second rule, which then has them and
    // c.docx: 2 + 1 = 3.
    const QStringList switchedOff{QStringLiteral("-"), QStringLiteral("3 waiting")};
    EXPECT_TRUE(waitFor([&] { return waiting() == switchedOff; })) << waiting().join(", ").toStdString();
    rendered(); // the new rows are shown
    EXPECT_DOUBLE_EQ(view.ruleRows()[0]->drawnOpacity(), 0.6);
    QTest::mouseClick(view.ruleRows()[0]->findChild<QCheckBox *>(QStringLiteral("ruleSwitch")), Qt::LeftButton);
    const QStringList switchedOn{QStringLiteral("2 waiting"), QStringLiteral("1 waiting")};
    EXPECT_TRUE(waitFor([&] { return waiting() == switchedOn; })) << waiting().join(", ").toStdString();
    rendered();
    EXPECT_DOUBLE_EQ(view.ruleRows()[0]->drawnOpacity(), 1.0);
}

// Runs the same test for different numbers of waiting files; the parameter is that number.
class PreviewLengthTest : public AutoSortViewTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(PreviewLengthTest, ShowsAtMostTwoHundredRowsAndSortsThemAll)
{
    const int count = GetParam();
    QStringList files;
    // Pads the number to three digits, "note 007.txt" for 7, so that the names have equal length
    // and sort by number.
    for (int i = 0; i < count; ++i)
        files.append(QStringLiteral("Downloads/note %1.txt").arg(i, 3, 10, QLatin1Char('0')));
    makeFiles(files);
    m_sorter->setRules({rule(QStringLiteral("Notes"), QStringLiteral("txt"), QStringLiteral("~/Documents/Notes"))});
    AutoSortView &view = page();
    // The list holds 200 rows for both counts: at 200 all files fit and the label stays hidden, at
    // 201 one is left out and it reads "…and 1 more".
    EXPECT_EQ(view.previewList()->model()->rowCount(), 200);
    EXPECT_EQ(view.moreLabel()->isVisible(), count > 200);
    if (count > 200) {
        EXPECT_EQ(view.moreLabel()->text(), QStringLiteral("…and %1 more").arg(count - 200));
    }
    EXPECT_EQ(view.sortButton()->text(), QStringLiteral("Sort %1 Files Now").arg(count));

    clickAndWait(view.sortButton());
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Moved %1 files.").arg(count));
    EXPECT_FALSE(view.resultLine()->warns());
    // Counted on disk, since the limit applies only to the rows shown: the file without a row has
    // to be moved as well.
    EXPECT_EQ(QDir(m_home.filePath(QStringLiteral("Documents/Notes"))).entryList(QDir::Files).size(), count);
}

// The last count that fits the preview and the first that does not.
INSTANTIATE_TEST_SUITE_P(Plans, PreviewLengthTest, ::testing::Values(200, 201));

TEST_F(AutoSortViewTest, SortNowReportsSuccessAndFailuresAndUndoes)
{
    makeFiles({QStringLiteral("Downloads/one.pdf")});
    m_sorter->setRules({rule(QStringLiteral("PDFs"), QStringLiteral("pdf"), QStringLiteral("~/Documents/PDFs"))});
    AutoSortView &view = page();
    // One file is named in the singular.
    EXPECT_EQ(view.previewHeader()->text(), QStringLiteral("Ready to sort · 1 file"));
    EXPECT_EQ(view.sortButton()->text(), QStringLiteral("Sort 1 File Now"));
    clickAndWait(view.sortButton());
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Moved 1 file."));
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Documents/PDFs/one.pdf"))));
    // The end of the sort does not mean that the page has planned again: the rescan started by the
    // hook has to finish first. Only then is one.pdf gone from the plan.
    ASSERT_TRUE(waitFor([&] { return view.previewHeader()->text() == QStringLiteral("Nothing to sort right now"); }));
    EXPECT_TRUE(view.undoButton()->isVisible());

    clickAndWait(view.undoButton());
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Moved 1 file back to Downloads."));
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Downloads/one.pdf"))));
    ASSERT_TRUE(waitFor([&] { return view.previewHeader()->text() == QStringLiteral("Ready to sort · 1 file"); }));
    // The undo took back the only move, so no record is left and there is nothing to offer.
    EXPECT_FALSE(view.undoButton()->isVisible());
}

TEST_F(AutoSortViewTest, FailedMovesAreReportedAsAWarning)
{
    makeFiles({QStringLiteral("Downloads/a.pdf"), QStringLiteral("Downloads/b.pdf"), QStringLiteral("Downloads/c.pdf")});
    // No rescan in this test: the page keeps the plan it was drawn with.
    m_sorter->setHooks({});
    m_sorter->setRules({rule(QStringLiteral("PDFs"), QStringLiteral("pdf"), QStringLiteral("~/Documents/PDFs"))});
    AutoSortView &view = page();
    // A planned file that is gone when the sort runs.
    ASSERT_TRUE(QFile::remove(m_home.filePath(QStringLiteral("Downloads/b.pdf"))));
    // The plan still lists three files. Those still in place, a.pdf and c.pdf, are moved, and
    // b.pdf, deleted above, is reported without stopping the others.
    clickAndWait(view.sortButton());
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Moved 2 files · 1 couldn't be moved."));
    EXPECT_TRUE(view.resultLine()->warns());
    EXPECT_EQ(view.resultLine()->detailsLabel()->text(),
              QStringLiteral("b.pdf stayed: it changed or moved before it could be sorted."));
    // Kept to compare with after the next run. It holds only the two moves that succeeded, so an
    // undo will not look for b.pdf.
    const QList<RenameRecord> undoable = m_sorter->lastMoves();
    EXPECT_EQ(undoable.size(), 2);

    // Clicking again before the rescan: every file is gone from its place;
    // the undo record of the sort before stays.
    clickAndWait(view.sortButton());
    // The unchanged plan is run again: a.pdf and c.pdf are now in the destination and b.pdf no
    // longer exists, so all three fail.
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Moved 0 files · 3 couldn't be moved."));
    EXPECT_TRUE(view.resultLine()->warns());
    // A run that moved nothing must not replace the record, or the two files sorted before could
    // no longer be brought back.
    EXPECT_EQ(m_sorter->lastMoves(), undoable);

    ASSERT_TRUE(waitFor([&] { return view.undoButton()->isVisible(); }));
    clickAndWait(view.undoButton());
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Moved 2 files back to Downloads."));
    EXPECT_FALSE(view.resultLine()->warns());
}

TEST_F(AutoSortViewTest, EachFileThatStayedIsNamedWithWhy)
{
    makeFiles({QStringLiteral("Downloads/a.pdf"), QStringLiteral("Downloads/report.pdf"),
               QStringLiteral("Downloads/notes.txt")});
    // A plain file stands where the second rule needs a folder, so ~/blocker/Notes cannot be
    // created and notes.txt stays, while the PDFs of the other rule are still moved.
    m_home.createFile(QStringLiteral("blocker"), "a file where a folder should be");
    m_sorter->setRules({rule(QStringLiteral("PDFs"), QStringLiteral("pdf"), QStringLiteral("~/Documents/PDFs")),
                        rule(QStringLiteral("Notes"), QStringLiteral("txt"), QStringLiteral("~/blocker/Notes"))});
    AutoSortView &view = page();
    EXPECT_FALSE(view.resultLine()->detailsLabel()->isVisible());
    clickAndWait(view.sortButton());
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Moved 2 files · 1 couldn't be moved."));
    EXPECT_TRUE(view.resultLine()->detailsLabel()->isVisible());
    EXPECT_EQ(view.resultLine()->detailsLabel()->text(),
              QStringLiteral("notes.txt stayed: its destination folder couldn't be created."));

    // The user edits one sorted file before undoing the sort.
    QFile edit(m_home.filePath(QStringLiteral("Documents/PDFs/report.pdf")));
    ASSERT_TRUE(edit.open(QIODevice::Append));
    edit.write(" with edits");
    // Closing writes out the buffered bytes. If the undo ran before that, the file on disk could
    // still look unchanged and be moved back.
    edit.close();
    clickAndWait(view.undoButton());
    // A partial undo says so: of how many, and how many stayed.
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Moved 1 of 2 files back to Downloads; 1 stayed."));
    EXPECT_TRUE(view.resultLine()->warns());
    EXPECT_EQ(view.resultLine()->detailsLabel()->text(),
              QStringLiteral("report.pdf stayed: it was changed after it was sorted."));
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Downloads/a.pdf"))));
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Documents/PDFs/report.pdf"))));
    // What stayed can still be undone once the user sees to it.
    EXPECT_EQ(m_sorter->lastMoves().size(), 1);
    rendered();
    EXPECT_TRUE(view.undoButton()->isVisible());
}

TEST_F(AutoSortViewTest, RuleDestinationsMustBeFullPaths)
{
    makeFiles({});
    AutoSortView &view = page();
    pickFromAddMenu(QStringLiteral("Custom Rule…"));
    RuleEditor *editor = view.editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitFor([&] { return editor->isVisible(); }));
    // With one condition and the name the editor fills in itself, only the destination is left to
    // decide whether Save is enabled.
    QTest::keyClicks(editor->extensionsField(), QStringLiteral("pdf"));
    const QLabel *note = editor->findChild<QLabel *>(QStringLiteral("destinationWarningText"));
    ASSERT_NE(note, nullptr);
    // Accepted is what starts with "/" or "~/", or is a bare "~". A leading space already breaks
    // this, and "~ann" is refused because the tilde must stand alone or be followed by a slash.
    const struct
    {
        QString typed;
        bool accepted;
    } cases[] = {
        {QStringLiteral("Documents/PDFs"), false}, {QStringLiteral("./PDFs"), false}, {QString(), false},
        {QStringLiteral(" ~/PDFs"), false},        {QStringLiteral("~ann/PDFs"), false},
        {QStringLiteral("~/PDFs"), true},          {QStringLiteral("/media/stick/PDFs"), true},
        {QStringLiteral("~"), true},
    };
    for (const auto &[typed, accepted] : cases) {
        // The field is emptied by keys first, because typing an empty text sends no keys at all:
        // the empty case is tested by the Backspace alone.
        editor->folderField()->selectAll();
        QTest::keyClick(editor->folderField(), Qt::Key_Backspace);
        QTest::keyClicks(editor->folderField(), typed);
        EXPECT_EQ(editor->saveButton()->isEnabled(), accepted) << typed.toStdString();
        EXPECT_EQ(note->isVisible(), !accepted) << typed.toStdString();
    }
    // The last case was accepted, so the note is hidden by now; its text can be read all the same.
    EXPECT_EQ(note->text(), QStringLiteral("Type the folder's full path, starting with “/” or “~/”."));

    // Return does not save a rule that would never move anything.
    editor->folderField()->setText(QStringLiteral("Sorted"));
    QTest::keyClick(editor->folderField(), Qt::Key_Return);
    EXPECT_TRUE(m_sorter->rules().isEmpty());
    // The refused Return left the same sheet open, so the pointer is still good for correcting the
    // folder and trying again.
    EXPECT_EQ(view.editor(), editor);
    editor->folderField()->setText(QStringLiteral("~/Sorted"));
    QTest::keyClick(editor->folderField(), Qt::Key_Return);
    rendered();
    ASSERT_EQ(m_sorter->rules().size(), 1);
    EXPECT_EQ(m_sorter->rules()[0].destination, QStringLiteral("~/Sorted"));
}

TEST_F(AutoSortViewTest, AutomaticSwitchFollowsTheSorter)
{
    makeFiles({});
    m_sorter->setRules({rule(QStringLiteral("PDFs"), QStringLiteral("pdf"), QStringLiteral("~/Documents/PDFs"))});
    AutoSortView &view = page();
    EXPECT_EQ(view.autoSwitch()->text(), QStringLiteral("Sort new downloads automatically"));
    auto *caption = view.findChild<QLabel *>(QStringLiteral("autoSortCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Only files that arrive after you turn this on are moved, a minute after "
                                              "they finish downloading."));
    EXPECT_TRUE(view.autoSwitch()->isEnabled());
    EXPECT_FALSE(view.autoSwitch()->isChecked());
    QTest::mouseClick(view.autoSwitch(), Qt::LeftButton);
    EXPECT_TRUE(m_sorter->autoEnabled());
    // The sorter also notes the moment of switching on, which it needs to tell files that arrive
    // later from those already there, as the caption promises.
    EXPECT_TRUE(m_sorter->enabledSince().has_value());
    // Now the change comes from the sorter and not from a click, and the page has to take it over
    // by itself.
    m_sorter->setAutoEnabled(false);
    rendered();
    EXPECT_FALSE(view.autoSwitch()->isChecked());
    // Deleting the last rule disables the switch.
    QTest::mouseClick(view.ruleRows()[0]->findChild<QToolButton *>(QStringLiteral("ruleDelete")), Qt::LeftButton);
    rendered();
    EXPECT_FALSE(view.autoSwitch()->isEnabled());
    EXPECT_TRUE(view.emptyRulesLabel()->isVisible());
}

// Keyboard only: the editor opens in the rule's name, and Tab goes through
// the conditions, the destination and the buttons in reading order.
TEST(RuleEditorKeys, TheKeyboardReachesEveryControlInReadingOrder)
{
    // The rule is complete, with a name, a condition and a full destination, so that Save is
    // enabled. A disabled button takes no focus and would drop out of the Tab cycle.
    SortRule edited;
    edited.name = QStringLiteral("Invoices");
    edited.extensions = QStringLiteral("pdf");
    edited.destination = QStringLiteral("~/Documents/Invoices");
    RuleEditor editor(edited, {});
    editor.show();
    editor.activateWindow();
    // Keyboard focus exists only in an active window, so the walk must not start before the window
    // system has activated this one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // The button is found by its text. The loop keeps the last match, and if there is none the
    // pointer stays null and the check below ends the test.
    QPushButton *choose = nullptr;
    for (QPushButton *button : editor.findChildren<QPushButton *>())
        choose = button->text() == QStringLiteral("Choose…") ? button : choose;
    ASSERT_TRUE(choose);
    // The order is part of the check: the button for choosing a folder comes straight after the
    // folder field it belongs to, and Cancel comes before Save.
    expectTabCycle({editor.nameField(), editor.kindPicker(), editor.extensionsField(), editor.sourceField(),
                    editor.nameContainsField(), editor.folderField(), choose, editor.cancelButton(),
                    editor.saveButton()},
                   "rule editor");
    // Moves the focus on with one more key press, so the pictures are taken with a focus that came
    // from the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    grabInLightAndDark(QStringLiteral("rule-editor-keys"), [&] { return &editor; });
}

} // namespace
