/*
 * Runs an Application over the fixture's store and state and checks what reaches the user: the
 * selection and preview after files are trashed, the message about an interrupted move, and the
 * first window painted. Much of the work finishes in later turns of the event loop, so the tests
 * start an action, wait for its effect and then compare. The two tests that call start() also
 * close the windows and flush their deletion before they return, because those windows show the
 * fixture's store.
 */
#include "app/WindowFixture.h"

#include "Vantrello/app/library/HomeView.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/app/shell/SidebarView.h"
#include "Vantrello/platform/FileIdentity.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/OperationJournal.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

using ApplicationTest = WindowFixture;

TEST_F(ApplicationTest, TrashedFilesLeaveTheSelectionAnchorAndPreview)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString b = m_home.createFile(QStringLiteral("Downloads/b.txt"), "b");
    const QString c = m_home.createFile(QStringLiteral("Downloads/c.txt"), "c");
    LibraryStore &store = makeStore();
    ASSERT_TRUE(refreshAndWait());
    Application application(store, *m_app);

    // Selecting b by itself gives the selection an anchor; the wider selection then takes in a, b
    // and c. Trashing a and b therefore hits the previewed file and the anchor at once and leaves
    // only c.
    m_app->fileSelection().select(b);
    m_app->setSelection({a, b, c});
    m_app->setQuickLookURL(a);
    // Made after the set-up above, so the count starts at zero and a and b must leave the
    // selection in a single signal.
    QSignalSpy selection(m_app.get(), &AppState::selectionChanged);
    store.moveToTrash({a, b});
    ASSERT_TRUE(waitFor([&] { return selection.count() == 1; }));
    EXPECT_EQ(m_app->selection(), QSet<QString>{c});
    EXPECT_EQ(selection.count(), 1);
    EXPECT_FALSE(m_app->fileSelection().selectionAnchor().has_value());
    EXPECT_FALSE(m_app->quickLookURL().has_value());

    // Trashing what is still selected finds nothing missing.
    store.moveToTrash(QStringList(m_app->selection().cbegin(), m_app->selection().cend()));
    ASSERT_TRUE(waitFor([&] { return m_app->selection().isEmpty(); }));
    EXPECT_TRUE(store.lastError().isNull()) << store.lastError().toStdString();
    EXPECT_FALSE(QFile::exists(c));
    EXPECT_TRUE(m_app->selection().isEmpty());

    // Files outside the selection leave it alone, and the preview of
    // another file stays.
    const QString d = m_home.createFile(QStringLiteral("Documents/d.txt"), "d");
    const QString e = m_home.createFile(QStringLiteral("Documents/e.txt"), "e");
    m_app->setSelection({d});
    m_app->setQuickLookURL(d);
    // Trashing c raised the count too; from here on it tells only of what trashing e does.
    selection.clear();
    QSignalSpy trashed(&store, &LibraryStore::filesTrashed);
    store.moveToTrash({e});
    ASSERT_TRUE(trashed.wait());
    EXPECT_EQ(m_app->selection(), QSet<QString>{d});
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(m_app->quickLookURL(), d);
}

TEST_F(ApplicationTest, StartTellsOfAMoveThatAnInterruptionLeftInTwoPlaces)
{
    // A sort killed after publishing its copy, the source changed since:
    // neither file may go.
    const QString source = m_home.createFile(QStringLiteral("Downloads/report.pdf"), "the report");
    // Both texts are 10 bytes long and differ in one letter, so size alone cannot tell the files
    // apart.
    const QString destination = m_home.createFile(QStringLiteral("Sorted/report.pdf"), "the repost");
    JournalRecord record;
    record.kind = JournalRecord::Kind::move;
    record.source = QFile::encodeName(source);
    record.destination = QFile::encodeName(destination);
    record.temporary = QFile::encodeName(m_home.filePath(QStringLiteral("Sorted/.vantrello-move-abc")));
    // identityOf() is dereferenced unchecked, here and for the Sorted folder below, so both files
    // must have been created by now.
    record.sourceIdentity = *identityOf(source);
    record.temporaryDevice = identityOf(m_home.filePath(QStringLiteral("Sorted")))->device;
    {
        const JournalEntry entry(record);
        ASSERT_TRUE(entry.isWritten());
        const QDir journal(operationJournalFolder());
        const QString name = journal.entryList(QDir::Files).value(0);
        // Copied while entry still exists, so that whatever happens to its own file at the end of
        // the block leaves the copy in the journal, as a killed run would.
        ASSERT_TRUE(QFile::copy(journal.filePath(name), journal.filePath(QStringLiteral("entry-left"))));
    }

    LibraryStore &store = makeStore();
    Application application(store, *m_app);
    application.start();
    ASSERT_TRUE(waitFor([&] { return !store.lastError().isEmpty(); }));
    EXPECT_TRUE(store.lastError().startsWith(QStringLiteral("Vantrello was stopped while moving files")));
    EXPECT_TRUE(store.lastError().endsWith(abbreviateHome(source) + QLatin1Char('\n') + abbreviateHome(destination)))
        << store.lastError().toStdString();
    EXPECT_EQ(QFile(source).size(), 10);
    EXPECT_EQ(QFile(destination).size(), 10);
    // The entry is used up, so the next start has nothing to tell again.
    EXPECT_TRUE(QDir(operationJournalFolder()).isEmpty());

    // The window start() opened goes before the store it shows.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    // Closing a window may only post its deletion; this delivers every such event now, without
    // waiting for a return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Whether a main window painted, and what it showed then.
class FirstPaintWatch : public QObject
{
public:
    // A filter on the application object sees events before their receivers do, so the page is
    // judged before anything is drawn.
    FirstPaintWatch() { qApp->installEventFilter(this); }
    MainWindow *painted() const { return m_window; }
    bool pageShownThen() const { return m_pageShown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first paint of a main window settles both answers; later events pass through
        // untouched. The widget check is what makes the static_cast below valid.
        if (m_window || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        // The paint may be for any child widget, so the window it belongs to is looked up.
        auto *window = qobject_cast<MainWindow *>(static_cast<QWidget *>(watched)->window());
        if (!window)
            return false;
        m_window = window;
        QWidget *page = window->router()->currentPage();
        m_pageShown = qobject_cast<HomeView *>(page) && page->isVisible() && window->sidebar()->isVisible();
        return false;
    }

private:
    MainWindow *m_window = nullptr;
    bool m_pageShown = false;
};

// The window is made over several turns of the event loop (the window, its
// first page, its showing); what first reaches the screen is the whole
// window with its page, and a request to open it meanwhile (a link at
// launch) opens that same window.
TEST_F(ApplicationTest, TheFirstWindowFirstPaintsWholeAndOnce)
{
    m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    LibraryStore &store = makeStore();
    ASSERT_TRUE(refreshAndWait());
    Application application(store, *m_app);
    // Installed before start(), or an early paint could be missed.
    FirstPaintWatch watch;
    application.start();
    // openMainWindow() returns the action and the second pair of parentheses runs it, before this
    // test has waited for any paint.
    m_app->openMainWindow()();
    ASSERT_TRUE(waitFor([&] { return watch.painted() != nullptr; }));
    EXPECT_TRUE(watch.pageShownThen());
    int windows = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        windows += qobject_cast<MainWindow *>(window) && window->isVisible();
    EXPECT_EQ(windows, 1);

    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
