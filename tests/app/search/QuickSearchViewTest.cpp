/*
 * Drives the quick search panel through its field, rows and chips, and checks the recents, match
 * order, highlight, openings, drags and filter chips that result. A test that shows the panel
 * first fills a library, then builds the view over that store, and only then sends keys or mouse
 * events. Closing and opening are callbacks that write to one event list, so a test compares both
 * the action and its order. Blank text takes effect at once, while other text is searched after a
 * delay, so tests wait for resultsChanged before they read new rows or chips.
 */
#include "app/ViewsFixture.h"

#include "Vantrello/app/search/ChipRow.h"
#include "Vantrello/app/search/FilterChip.h"
#include "Vantrello/app/search/QuickSearchRow.h"
#include "Vantrello/app/search/QuickSearchView.h"
#include "Vantrello/search/SearchFilter.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>
#include "app/PaletteScreenshots.h"
#include "support/ItemNames.h"

namespace {

// Counts the key presses that reach a widget (those its children let pass).
class KeyWatcher : public QObject
{
public:
    int presses = 0;

protected:
    // Returning false lets the watched widget still handle the event, so counting does not change
    // what the test observes.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

class QuickSearch : public ViewsFixture
{
protected:
    // A view over the store whose openings and closing are written to m_events
    // ("close", "open:<path>", "files:<path>", "reveal:<path>"). With
    // `realReveal` the Alt opening goes to the fixture's AppState instead.
    QuickSearchView *makeView(bool realReveal = false)
    {
        // The store is dereferenced here, so makeLibraryOf() has to run before this. The callback
        // only records "close" and leaves the view standing, which lets one test trigger several
        // openings on the same view.
        auto view = std::make_unique<QuickSearchView>(*m_store, *m_app, [this] { m_events.append("close"); });
        QuickSearchView::Openers openers;
        openers.open = [this](const QString &path) { m_events.append("open:" + path); };
        openers.showInFileManager = [this](const QString &path) { m_events.append("files:" + path); };
        // An unset reveal opener is what sends the Alt opening to AppState. With it unset no
        // "reveal:" event appears, and the test must look at the selection, inspector and query
        // instead.
        if (!realReveal)
            openers.reveal = [this](const QString &path) { m_events.append("reveal:" + path); };
        view->setOpeners(openers);
        // show() takes over the view and the returned pointer does not own it. The height limits
        // how many rows fit, and tests that bound the number of built rows depend on it.
        return show(std::move(view), QSize(700, 470));
    }

    // Types the text and waits until its search has replaced the rows.
    static void search(QuickSearchView *view, const QString &text)
    {
        // The spy must exist before the first key, or a signal sent during typing would be missed.
        // The text goes in at the cursor, so a caller that wants only this text clears the field
        // first. A failed ASSERT leaves just this helper, and the calling test goes on.
        QSignalSpy arrived(view, &QuickSearchView::resultsChanged);
        QTest::keyClicks(view->field(), text);
        ASSERT_TRUE(waitFor([&] { return arrived.count() >= 1; })) << text.toStdString();
    }

    // Empties the field with real key presses, the way a user would. It does not wait, because an
    // empty field brings the recents back without a search.
    static void clear(QuickSearchView *view)
    {
        view->field()->selectAll();
        QTest::keyClick(view->field(), Qt::Key_Backspace);
    }

    // A label that was never made and one that is hidden both count as not shown. isVisible() also
    // needs the whole view to be on screen, so this is of use only after makeView().
    static bool shows(const QuickSearchView *view, const char *name)
    {
        const auto *label = view->findChild<QLabel *>(QLatin1String(name));
        return label && label->isVisible();
    }

    // row() gives null for a result whose widget has not been built, so this tells the rows that
    // exist as widgets from the results that are merely listed.
    static int builtRows(const QuickSearchView *view)
    {
        int count = 0;
        for (int i = 0; i < view->results().size(); ++i)
            count += view->row(i) ? 1 : 0;
        return count;
    }

    // Makes a file whose modified and created times both lie the given number of whole hours
    // before m_now. Files given the same age get exactly equal times, which the tie tests need.
    FileItem file(const QString &relativePath, int hoursOld, FileCategory category = FileCategory::documents)
    {
        FileItem::Fields f = fields(relativePath, category);
        f.modified = m_now.addSecs(-3600 * hoursOld);
        f.created = f.modified;
        return FileItem(f);
    }

    // Ages run from 1 to 7 hours and then repeat, so reports 0, 7 and 14 are all one hour old and
    // tie. Library order alone then decides between them.
    QList<FileItem> reports(int count)
    {
        QList<FileItem> items;
        for (int i = 0; i < count; ++i)
            items.append(file(QStringLiteral("Documents/report %1.txt").arg(i), 1 + i % 7));
        return items;
    }

    // Read once per fixture object, and googletest builds a new one for each test, so all ages
    // within a test are measured from the same instant.
    const QDateTime m_now = QDateTime::currentDateTime();
    QStringList m_events;
};

TEST_F(QuickSearch, EmptyFieldListsTheNewestRecentsUnderTheHeadingAtOnce)
{
    // The counts cover an empty library, fewer files than the 12 recents listed, and more than 12.
    // With 20 files the list stops at 12, with 5 it holds all 5.
    for (int count : {0, 5, 20}) {
        SCOPED_TRACE(count);
        // The view of the previous round refers to that round's library, so it goes before the
        // next library is made.
        m_view.reset();
        LibraryStore &store = makeLibraryOf(reports(count));
        QuickSearchView *view = makeView();
        // No wait: the rows are there as soon as the view is.
        EXPECT_EQ(pathsOf(view->results()), pathsOf(store.snapshot().recents().mid(0, 12)));
        EXPECT_EQ(view->results().size(), std::min(count, 12));
        EXPECT_TRUE(shows(view, "recentHeading"));
        EXPECT_FALSE(shows(view, "noMatches"));
        EXPECT_TRUE(view->chipLabels().isEmpty());
        // The highlight index is 0 even when there are no rows, so 0 does not prove that a row
        // exists. The row itself is checked just when the count is above zero.
        EXPECT_EQ(view->highlighted(), 0);
        if (count > 0) {
            ASSERT_TRUE(view->row(0));
            EXPECT_TRUE(view->row(0)->isHighlighted());
        }
    }
}

TEST_F(QuickSearch, BlanksOnlyListRecentsWithoutHeadingAndClearingBringsThemBack)
{
    LibraryStore &store = makeLibraryOf(reports(20));
    const QStringList recents = pathsOf(store.snapshot().recents().mid(0, 12));
    QuickSearchView *view = makeView();

    // Blanks count as no search, so the rows can be compared without waiting. Unlike an empty
    // field, though, they hide the heading.
    QTest::keyClicks(view->field(), QStringLiteral("  "));
    EXPECT_EQ(pathsOf(view->results()), recents);
    EXPECT_FALSE(shows(view, "recentHeading"));
    EXPECT_FALSE(shows(view, "noMatches"));
    EXPECT_TRUE(view->chipLabels().isEmpty());
    // A tab is trimmed like a space (the parser alone reads it as a word).
    view->field()->insert(QStringLiteral("\t"));
    EXPECT_EQ(pathsOf(view->results()), recents);
    EXPECT_FALSE(shows(view, "recentHeading"));
    EXPECT_FALSE(shows(view, "noMatches"));

    // The blanks and the tab have to go first, as search() adds to whatever the field holds.
    clear(view);
    search(view, QStringLiteral("report 3"));
    // Shows that the list really changed, otherwise finding the recents again after the clearing
    // would prove nothing.
    EXPECT_NE(pathsOf(view->results()), recents);
    clear(view);
    EXPECT_EQ(pathsOf(view->results()), recents);
    EXPECT_TRUE(shows(view, "recentHeading"));
}

TEST_F(QuickSearch, NoMatchSaysSoAndReturnDoesNothing)
{
    makeLibraryOf(reports(5));
    QuickSearchView *view = makeView();
    search(view, QStringLiteral("zebra"));
    EXPECT_TRUE(view->results().isEmpty());
    EXPECT_TRUE(shows(view, "noMatches"));
    EXPECT_FALSE(shows(view, "recentHeading"));
    for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ControlModifier, Qt::AltModifier})
        QTest::keyClick(view->field(), Qt::Key_Return, modifiers);
    // Not even "close" is recorded, so with no row to open the panel stays up whichever modifier
    // is held.
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(QuickSearch, ManyMatchesListTheSixtyNewestWithTiesInLibraryOrder)
{
    QList<FileItem> items = reports(90);
    // Newer files that do not match, and a match whose later "added" date
    // makes it the newest.
    items.append(file(QStringLiteral("Documents/photo.jpg"), 0, FileCategory::images));
    // Modified 30 days ago but added 60 seconds ago. Recency takes the later date, which puts this
    // file ahead of the reports, the newest of which is an hour old.
    FileItem::Fields added = fields(QStringLiteral("Downloads/report late.txt"), FileCategory::documents);
    added.modified = m_now.addDays(-30);
    added.added = m_now.addSecs(-60);
    items.append(FileItem(added));
    LibraryStore &store = makeLibraryOf(items);

    QList<FileItem> expected;
    // The expected list starts in library order and is sorted stably, so files of equal recency
    // keep that order.
    for (const FileItem &item : store.snapshot().items()) {
        if (item.name().startsWith(QLatin1String("report")))
            expected.append(item);
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const FileItem &a, const FileItem &b) { return recencyDate(a) > recencyDate(b); });
    // The cut falls inside a tie. The late report and the 13 reports at each of the ages 1 to 4
    // hours make 1 + 52 = 53 rows, leaving 7 places for the 13 reports that are 5 hours old. A
    // wrong tie order would therefore change which files are listed, not just their places.
    expected = expected.mid(0, 60);

    QuickSearchView *view = makeView();
    search(view, QStringLiteral("report"));
    EXPECT_EQ(pathsOf(view->results()), pathsOf(expected));
    EXPECT_EQ(view->results().first().name(), QStringLiteral("report late.txt"));
    // Only the rows on screen exist.
    EXPECT_GT(builtRows(view), 3);
    EXPECT_LT(builtRows(view), 15);
}

TEST_F(QuickSearch, ArrowsMoveTheHighlightWithoutWrappingAndAreAlwaysTaken)
{
    makeLibraryOf(reports(3));
    QuickSearchView *view = makeView();
    KeyWatcher watcher;
    // A key press that the field ignores is passed on to its parents, so one that reaches the view
    // was not taken by the field.
    view->installEventFilter(&watcher);

    struct Step
    {
        Qt::Key key;
        int highlighted;
    };
    // The first Up and the third Down push against the ends, where the highlight stays at 0 and at
    // 2, the last of three rows.
    const QList<Step> steps = {{Qt::Key_Up, 0},   {Qt::Key_Down, 1}, {Qt::Key_Down, 2},
                               {Qt::Key_Down, 2}, {Qt::Key_Up, 1},   {Qt::Key_Up, 0}};
    for (const Step &step : steps) {
        QTest::keyClick(view->field(), step.key);
        EXPECT_EQ(view->highlighted(), step.highlighted);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(view->row(i)->isHighlighted(), i == step.highlighted);
    }

    // With no results the arrows have nothing to move, yet the field must still take them and the
    // index must stay 0.
    search(view, QStringLiteral("zebra"));
    QTest::keyClick(view->field(), Qt::Key_Down);
    QTest::keyClick(view->field(), Qt::Key_Up);
    EXPECT_EQ(view->highlighted(), 0);
    EXPECT_EQ(watcher.presses, 0); // none went past the field
}

TEST_F(QuickSearch, LongListKeepsTheHighlightedRowCentred)
{
    makeLibraryOf(reports(60));
    QuickSearchView *view = makeView();
    search(view, QStringLiteral("report"));
    ASSERT_EQ(view->results().size(), 60);
    const QScrollBar *bar = view->list()->verticalScrollBar();
    const int middle = view->list()->viewport()->height() / 2;
    // A row's geometry is in the coordinates of the scrolled content, so subtracting the bar's
    // value gives its place in the viewport. One pixel of slack allows for the rounding when
    // heights are halved. A row that has not been built counts as not centred.
    const auto centred = [&](int index) {
        const QuickSearchRow *row = view->row(index);
        return row && std::abs(row->geometry().center().y() - bar->value() - middle) <= 1;
    };

    for (int i = 0; i < 30; ++i)
        QTest::keyClick(view->field(), Qt::Key_Down);
    // Scrolling may finish after the last key press, so the position is polled rather than checked
    // once.
    EXPECT_TRUE(waitFor([&] { return centred(30); }));
    EXPECT_TRUE(view->row(30)->isHighlighted());
    EXPECT_LT(builtRows(view), 60);

    // Near the end the list stops at its bottom.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(view->field(), Qt::Key_Down);
    // The highlight would be at 30 + 40 = 70, but it stops at 59, the last of 60 rows.
    EXPECT_EQ(view->highlighted(), 59);
    EXPECT_TRUE(waitFor([&] { return bar->value() == bar->maximum() && view->row(59); }));
    // With the bar at its maximum there is no content left to scroll, so the last row sits below
    // the middle.
    EXPECT_FALSE(centred(59));
}

TEST_F(QuickSearch, EveryKeystrokeMovesTheHighlightToTheFirstRowBeforeTheResults)
{
    makeLibraryOf(reports(5));
    QuickSearchView *view = makeView();
    search(view, QStringLiteral("report"));
    const QStringList before = pathsOf(view->results());
    // Made after the first search has arrived, so it counts just the results of the two keys typed
    // below.
    QSignalSpy arrived(view, &QuickSearchView::resultsChanged);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_4}) {
        QTest::keyClick(view->field(), Qt::Key_Down);
        // Down has to move the highlight off row 0 first, or finding it at 0 after the next key
        // would show nothing.
        ASSERT_NE(view->highlighted(), 0);
        QTest::keyClick(view->field(), key);
        EXPECT_EQ(view->highlighted(), 0);
        // Checked straight after the key, before the delayed search can deliver, so the
        // highlight's return is due to the keystroke and not to new rows.
        EXPECT_EQ(arrived.count(), 0);
        EXPECT_EQ(pathsOf(view->results()), before); // the old rows stay meanwhile
        EXPECT_TRUE(view->row(0)->isHighlighted());
        EXPECT_FALSE(view->row(1)->isHighlighted());
    }
    // Space and 4 were typed in quick succession and share one arrival, for the text "report 4".
    ASSERT_TRUE(waitFor([&] { return arrived.count() == 1; }));
    ASSERT_FALSE(view->results().isEmpty());
    // Report 4 is 5 hours old and came last among the five before. Its place at the top shows that
    // the old rows were replaced.
    EXPECT_EQ(view->results().first().name(), QStringLiteral("report 4.txt"));
}

TEST_F(QuickSearch, ReturnClosesFirstThenOpensByModifiers)
{
    makeLibraryOf(reports(3));
    QuickSearchView *view = makeView();
    // Moves to row 1, so that an opening which ignored the highlight and took the first row would
    // give the wrong path.
    QTest::keyClick(view->field(), Qt::Key_Down);
    const QString path = view->results().at(1).path();

    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        QString action;
    };
    // Enter on the keypad carries KeypadModifier, which must not stop it from opening the file.
    // When Control and Alt are both held, Control decides.
    const QList<Case> cases = {
        {Qt::NoModifier, Qt::Key_Return, "open"},
        {Qt::KeypadModifier, Qt::Key_Enter, "open"},
        {Qt::ControlModifier, Qt::Key_Return, "files"},
        {Qt::AltModifier, Qt::Key_Return, "reveal"},
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_Return, "files"},
    };
    for (const Case &c : cases) {
        m_events.clear();
        QTest::keyClick(view->field(), c.key, c.modifiers);
        // Comparing the whole list checks the order too: "close" has to come before the opening,
        // and nothing may follow.
        EXPECT_EQ(m_events, QStringList({"close", c.action + ":" + path})) << c.modifiers.toInt();
    }
}

TEST_F(QuickSearch, ClickHighlightsAndDoubleClickOpensWithItsModifiers)
{
    makeLibraryOf(reports(3));
    // Leaves the reveal opener unset, so the Alt double click below acts on the fixture's
    // AppState.
    QuickSearchView *view = makeView(/*realReveal=*/true);
    const QStringList rows = pathsOf(view->results());

    QTest::mouseClick(view->row(2), Qt::LeftButton);
    EXPECT_EQ(view->highlighted(), 2);
    EXPECT_TRUE(view->row(2)->isHighlighted());
    EXPECT_FALSE(view->row(0)->isHighlighted());
    EXPECT_TRUE(m_events.isEmpty());
    // focusWidget() names the child that holds the focus within its window even if that window is
    // not active, so this does not depend on the desktop.
    EXPECT_EQ(view->focusWidget(), view->field()); // the field keeps the keyboard

    QTest::mouseDClick(view->row(0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(m_events, QStringList({"close", "files:" + rows.at(0)}));

    // Alt: the main window shows the file.
    m_app->setQuery(QStringLiteral("old search"));
    m_events.clear();
    // Row 1 was not highlighted before, so the double click itself must also move the highlight
    // there.
    QTest::mouseDClick(view->row(1), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(view->highlighted(), 1);
    // The reveal went to AppState and left no event. Its effect is read from the state: the file
    // is selected, the inspector is shown, and the old query, which could have hidden the file, is
    // gone.
    EXPECT_EQ(m_events, QStringList({"close"}));
    EXPECT_EQ(m_app->selection(), QSet<QString>({rows.at(1)}));
    EXPECT_TRUE(m_app->showInspector());
    EXPECT_TRUE(m_app->query().isEmpty());

    m_events.clear();
    QTest::mouseDClick(view->row(2), Qt::LeftButton);
    EXPECT_EQ(m_events, QStringList({"close", "open:" + rows.at(2)}));
}

TEST_F(QuickSearch, RowsShowApplicationsWithoutExtensionAndTheirFolderFirst)
{
    FileItem::Fields mail = fields(QStringLiteral("Applications/Mail.app"), FileCategory::apps, 5'000'000);
    // Ten days old against one hour for the text file, so the application is row 1 once both match
    // "mail".
    mail.modified = m_now.addDays(-10);
    makeLibraryOf({FileItem(mail), file(QStringLiteral("Documents/mailing list.txt"), 1)});
    QuickSearchView *view = makeView();
    EXPECT_EQ(view->results().size(), 1); // applications are no recents
    search(view, QStringLiteral("mail"));
    ASSERT_EQ(view->results().size(), 2);
    QuickSearchRow *row = view->row(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("name"))->text(), QStringLiteral("Mail"));
    // Just the start is compared, because the last part is an age that depends on the current
    // time.
    EXPECT_TRUE(row->findChild<QLabel *>(QStringLiteral("detail"))->text().startsWith(QStringLiteral("Applications · 5 MB · ")));
    // By default a QLabel guesses whether its text is rich text, so a file name containing tags
    // would be rendered as markup. Plain text shows the name as it is.
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("name"))->textFormat(), Qt::PlainText);
}

TEST_F(QuickSearch, DetailLineJoinsThePartsPresent)
{
    // A fixed time is passed to detailLine(), so the ages in the expected texts never depend on
    // the clock.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    struct Case
    {
        QString path;
        qint64 size;
        std::optional<QString> source;
        QDateTime modified;
        std::optional<QDateTime> added;
        QString name;
        QString detail;
    };
    // Sizes count in thousands, so 1,234,000 bytes read "1.2 MB". A file without a source has no
    // "from" part, and one directly under the root shows "/" as its folder. Only the ".app" ending
    // is dropped from a name: "Big.Tool.app" becomes "Big.Tool", while "Invoice.pdf" stays whole.
    const QList<Case> cases = {
        {"/home/me/Downloads/Invoice.pdf", 1'234'000, QStringLiteral("Gmail"), now.addSecs(-7200), std::nullopt,
         "Invoice.pdf", "Downloads · from Gmail · 1.2 MB · 2 hr. ago"},
        // The later added date is the recency.
        {"/home/me/Documents/notes.txt", 0, std::nullopt, now.addDays(-30), now.addDays(-1), "notes.txt",
         "Documents · Zero KB · 1 day ago"},
        {"/Applications/Big.Tool.app", 345'000, std::nullopt, now.addDays(-14), std::nullopt, "Big.Tool",
         "Applications · 345 KB · 2 wk. ago"},
        {"/top.txt", 12, std::nullopt, now.addSecs(-30), std::nullopt, "top.txt", "/ · 12 bytes · 30 sec. ago"},
    };
    for (const Case &c : cases) {
        FileItem::Fields f;
        f.path = c.path;
        f.name = c.path.section(QLatin1Char('/'), -1);
        // Takes what follows the last dot, so "Big.Tool.app" yields "app" and not "tool.app".
        f.ext = f.name.section(QLatin1Char('.'), -1).toLower();
        f.size = c.size;
        f.sourceName = c.source;
        f.modified = c.modified;
        f.created = c.modified;
        f.added = c.added;
        const FileItem item(f);
        EXPECT_EQ(QuickSearchRow::displayName(item), c.name);
        EXPECT_EQ(QuickSearchRow::detailLine(item, now), c.detail);
    }
}

TEST_F(QuickSearch, ChipsShowTheUnderstoodFiltersOnly)
{
    makeLibraryOf(reports(3));
    QuickSearchView *view = makeView();
    struct Case
    {
        QString query;
        int chips;
    };
    const QList<Case> cases = {{"pdfs today", 2}, {"budget", 1}, {"   ", 0}, {"", 0}};
    for (const Case &c : cases) {
        // keyClicks() adds to the text already there, so the query of the previous case must go
        // before the next is typed.
        clear(view);
        QSignalSpy searched(view, &QuickSearchView::resultsChanged);
        QTest::keyClicks(view->field(), c.query);
        // The chips of a text come with its results, after the wait.
        if (!c.query.trimmed().isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return searched.count() >= 1; })) << c.query.toStdString();
        }
        QStringList expected;
        // The labels come from the same parser the search uses, and the fixed counts in the table
        // keep the comparison from passing when both sides are empty by mistake.
        for (const SearchFilter &filter : SearchFilter::parse(c.query, QDateTime::currentDateTime()))
            expected.append(filter.label());
        EXPECT_EQ(view->chipLabels().size(), c.chips) << c.query.toStdString();
        EXPECT_EQ(view->chipLabels(), expected);
        QStringList shown;
        // Chips that exist but are hidden are skipped, so this compares what the user sees. These
        // chips merely explain the search, hence no remove button.
        for (const FilterChip *chip : view->findChildren<FilterChip *>()) {
            if (chip->isVisible()) {
                shown.append(chip->text());
                EXPECT_FALSE(chip->removeButton());
            }
        }
        EXPECT_EQ(shown, expected) << c.query.toStdString();
    }
}

TEST_F(QuickSearch, APastedPageShowsTheChipsThatFitAndCountsTheRest)
{
    makeLibraryOf(reports(15) + QList<FileItem>{file(QStringLiteral("Documents/other.txt"), 1)});
    QuickSearchView *view = makeView();
    // Three thousand words, each a filter of its own; the field takes them
    // in one paste.
    QString page;
    // 3,000 words of 7 characters make 21,000, which is below the 32,767 a QLineEdit holds by
    // default, so nothing is cut off.
    for (int i = 0; i < 3000; ++i)
        page += QStringLiteral("report ");
    QSignalSpy searched(view, &QuickSearchView::resultsChanged);
    // insert() changes the text once, where typing would send 21,000 separate key presses.
    view->field()->insert(page);
    ASSERT_TRUE(waitFor([&] { return searched.count() >= 1; }));

    // The labels cover every filter, while chip widgets are made just for those that fit.
    // Otherwise a long paste would create thousands of widgets.
    EXPECT_EQ(view->chipLabels().size(), 3000);
    const qsizetype shown = view->chipRow()->chips().size();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 40);
    EXPECT_EQ(view->findChildren<FilterChip *>().size(), shown) << "chips were made that do not show";
    ASSERT_TRUE(view->chipRow()->moreLabel()->isVisible());
    // %L1 writes the number in the default locale's form. With 10 chips shown, an English locale
    // gives "+2,990 more".
    EXPECT_EQ(view->chipRow()->moreLabel()->text(), QStringLiteral("+%L1 more").arg(3000 - shown));
    // Everything shown lies within the row.
    const QWidget *last = view->chipRow()->moreLabel();
    // The label with the count stands after the chips, so if its right edge fits, so do they.
    EXPECT_LE(last->geometry().right(), view->chipRow()->width());

    // The same files as one word finds.
    QStringList found;
    for (const FileItem &item : view->results())
        found.append(item.name());
    EXPECT_EQ(found.size(), 15);
    EXPECT_FALSE(found.contains(QStringLiteral("other.txt")));
}

TEST_F(QuickSearch, APasteLongerThanTheFieldIsSearchedAsFarAsTheFieldHoldsIt)
{
    makeLibraryOf(reports(15) + QList<FileItem>{file(QStringLiteral("Documents/other.txt"), 1)});
    QuickSearchView *view = makeView();
    // About 105 KB of one word; the field keeps its first 32,767 characters,
    // 4,681 whole words.
    QString page;
    while (page.size() < 105'000)
        page += QStringLiteral("report ");
    // Goes through the clipboard and the platform's paste shortcut, so the field applies its own
    // length limit. The clipboard's former content is replaced.
    QGuiApplication::clipboard()->setText(page);
    QSignalSpy searched(view, &QuickSearchView::resultsChanged);
    QTest::keySequence(view->field(), QKeySequence::Paste);
    ASSERT_TRUE(waitFor([&] { return searched.count() >= 1; }));

    EXPECT_EQ(view->field()->text(), page.left(32767));
    // 4,681 × 7 is exactly 32,767, so the cut falls between words and no partial word adds a
    // different filter.
    EXPECT_EQ(view->chipLabels().size(), 4681);
    QStringList found;
    for (const FileItem &item : view->results())
        found.append(item.name());
    EXPECT_EQ(found.size(), 15);
    EXPECT_FALSE(found.contains(QStringLiteral("other.txt")));
}

TEST_F(QuickSearch, DragCarriesTheFileWhenItIsThere)
{
    // Only this file is created on disk. "gone.txt" is known to the library alone, and being an
    // hour older it is row 1.
    const QString present = m_home.createFile(QStringLiteral("Documents/here.txt"), "text");
    makeLibraryOf({file(QStringLiteral("Documents/here.txt"), 1), file(QStringLiteral("Documents/gone.txt"), 2)});
    QuickSearchView *view = makeView();
    ASSERT_EQ(view->results().size(), 2);
    const auto dragRow = [](QuickSearchRow *row) {
        const QPoint from = row->rect().center();
        // Two pixels past the platform's drag distance, so the move counts as a drag and not as a
        // shaky click.
        const QPoint to = from + QPoint(QApplication::startDragDistance() + 2, 0);
        QMouseEvent press(QEvent::MouseButtonPress, from, row->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(row, &press);
        // A move event names no button that caused it, but the held left button must be in the
        // button state for the row to see a drag.
        QMouseEvent move(QEvent::MouseMove, to, row->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &move);
        // A QDrag is a child of the widget it is made for, so finding one under the row shows that
        // a drag began, and null means that none did.
        return row->findChild<QDrag *>();
    };
    const QDrag *carried = dragRow(view->row(0));
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->mimeData()->urls(), QList<QUrl>({QUrl::fromLocalFile(present)}));
    // A file gone since it was listed is not offered to a drop.
    EXPECT_FALSE(dragRow(view->row(1)));
}

TEST_F(QuickSearch, ScreenshotOfThePanelInLightAndDark)
{
    QList<FileItem> items = reports(4);
    items.append(file(QStringLiteral("Downloads/Screenshot_20261216_115402.png"), 2, FileCategory::images));
    makeLibraryOf(items);
    QuickSearchView *view = makeView();
    // The field is left empty, so the picture shows the recents under their heading, with an image
    // file among the documents.
    grabInLightAndDark(QStringLiteral("quick-search"), [view] { return view; });
}

} // namespace
