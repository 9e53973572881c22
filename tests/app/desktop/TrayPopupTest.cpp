/*
 * Runs the tray popup over a real store filled from generated files, with callbacks that write to
 * a log in place of the program's actions. A test creates its files, calls makeStore(), scans if
 * it needs rows, and only then builds the popup, which takes the store by dereferencing it. Clicks
 * and hover events are sent straight to the widgets, and the log and the popup's visibility tell
 * what came of them. The row texts are checked separately on file items made by hand, with a fixed
 * current time.
 */
#include "Vantrello/app/desktop/TrayPopup.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/library/RelativeDateFormatter.h"
#include "app/PaletteScreenshots.h"
#include "store/StoreFixture.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Builds an item without touching the disk. The extension is what follows the last dot, so
// "notes.app.zip" gets "zip", and a name without a dot gets an empty one. The modification time is
// the same for each item, so a test can work out the age shown when no added time is given.
FileItem item(const QString &name, std::optional<QDateTime> added, std::optional<QString> source, qint64 size)
{
    FileItem::Fields fields;
    fields.path = QStringLiteral("/home/me/Downloads/") + name;
    fields.name = name;
    fields.ext = name.contains(u'.') ? name.section(u'.', -1).toLower() : QString();
    fields.size = size;
    fields.modified = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    fields.added = added;
    fields.sourceName = source;
    fields.isInDownloads = true;
    return FileItem(std::move(fields));
}

TEST(TrayPopupRowText, TitleAndDetailLine)
{
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    const QDateTime twoHoursAgo = now.addSecs(-7200);
    // The expected age comes from the same formatter, so the case that uses it checks that the row
    // falls back to the modification time, not how an age is worded.
    const QString modifiedAgo =
        relativeDateFormatter().localizedString(QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC), now);
    struct Case
    {
        FileItem file;
        QString title;
        QString detail;
    };
    // The first title loses its ".app", while "notes.app.zip" keeps its whole name because ".app"
    // isn't at its end. A missing source drops out of the detail line together with its separator.
    // Sizes count in thousands, so 345,000 bytes read "345 KB", and an empty file reads "Zero KB".
    const Case cases[] = {
        {item(QStringLiteral("Slack.app"), twoHoursAgo, QStringLiteral("Slack"), 1'200'000), QStringLiteral("Slack"),
         QStringLiteral("Slack · 2 hr. ago · 1.2 MB")},
        {item(QStringLiteral("notes.app.zip"), twoHoursAgo, std::nullopt, 345'000), QStringLiteral("notes.app.zip"),
         QStringLiteral("2 hr. ago · 345 KB")},
        {item(QStringLiteral("report.pdf"), std::nullopt, std::nullopt, 12), QStringLiteral("report.pdf"),
         modifiedAgo + QStringLiteral(" · 12 bytes")},
        {item(QStringLiteral("blank.txt"), twoHoursAgo, std::nullopt, 0), QStringLiteral("blank.txt"),
         QStringLiteral("2 hr. ago · Zero KB")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TrayPopupRow::title(c.file), c.title);
        EXPECT_EQ(TrayPopupRow::detailLine(c.file, now), c.detail) << qPrintable(c.file.name());
    }
}

// The popup over a generated library; its actions are recorded.
class TrayPopupTest : public StoreFixture
{
protected:
    // The store is left to the tests, which call makeStore() themselves after creating the files
    // they want in it.
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_app = std::make_unique<AppState>(*m_defaults);
        m_actions.row.open = [this](const QString &path) { m_log.append(QStringLiteral("open ") + path); };
        m_actions.row.reveal = [this](const QString &path) { m_log.append(QStringLiteral("reveal ") + path); };
        m_actions.toggleShelf = [this] { m_log.append(QStringLiteral("shelf")); };
        m_actions.showQuickSearch = [this] { m_log.append(QStringLiteral("quick search")); };
        m_actions.openMainWindow = [this] { m_log.append(QStringLiteral("main window")); };
        m_actions.openDownloadsFolder = [this] { m_log.append(QStringLiteral("downloads")); };
        m_actions.quit = [this] { m_log.append(QStringLiteral("quit")); };
    }

    void TearDown() override
    {
        // The popup was built on the store and the app state, so it goes first, while both still
        // exist.
        m_popup.reset();
        StoreFixture::TearDown();
    }

    // File times start a day back and rise by a minute per file, so the highest number is the
    // newest: with 25 files, file24.txt is 24 minutes newer than file0.txt. Distinct times keep
    // the expected order unambiguous.
    void downloads(int count)
    {
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int i = 0; i < count; ++i)
            m_home.createFile(QStringLiteral("Downloads/file%1.txt").arg(i), "x", base.addSecs(i * 60));
    }

    // Needs makeStore() first. A second call replaces the popup, which ends the life of the one
    // returned before and of its rows and buttons.
    TrayPopup &popup()
    {
        m_popup = std::make_unique<TrayPopup>(*m_store, *m_app, m_actions);
        return *m_popup;
    }

    // Returns the first widget of that type, at any depth in the popup, whose text matches
    // exactly, or null. popup() has to have been called before.
    template <typename Widget>
    Widget *find(const QString &text) const
    {
        for (Widget *widget : m_popup->findChildren<Widget *>()) {
            if (widget->text() == text)
                return widget;
        }
        return nullptr;
    }

    std::unique_ptr<AppState> m_app;
    TrayPopup::Actions m_actions;
    std::unique_ptr<TrayPopup> m_popup;
    // Entries stand in call order. Opening and revealing also record the path, so a test can tell
    // which file was meant.
    QStringList m_log;
};

TEST_F(TrayPopupTest, ListsTheTenNewestDownloadsWithTheHint)
{
    struct Case
    {
        int downloads;
        int rows;
    };
    for (const Case c : {Case{25, 10}, Case{3, 3}}) {
        // Clears what the previous round left, or the second round would find 25 files instead of
        // 3.
        for (const QString &name : QDir(m_roots[1]).entryList(QDir::Files))
            QFile::remove(m_roots[1] + u'/' + name);
        downloads(c.downloads);
        makeStore();
        ASSERT_TRUE(refreshAndWait());
        TrayPopup &shown = popup();
        const QList<TrayPopupRow *> rows = shown.rows();
        ASSERT_EQ(rows.size(), c.rows);
        const QList<FileItem> &recent = m_store->snapshot().recentDownloads();
        // The snapshot holds the full 25 while the popup shows 10, so the limit is the popup's
        // own.
        ASSERT_EQ(recent.size(), c.downloads);
        for (int i = 0; i < c.rows; ++i) {
            const QList<QLabel *> labels = rows[i]->findChildren<QLabel *>();
            QStringList texts;
            for (QLabel *label : labels)
                texts.append(label->text());
            // Row i has to carry the name of entry i, which checks the order as well as the choice
            // of files.
            EXPECT_TRUE(texts.contains(recent[i].name())) << i;
        }
        EXPECT_TRUE(shown.emptyText().isEmpty());
        EXPECT_TRUE(shown.hintShown());
        EXPECT_TRUE(find<QLabel>(QStringLiteral("Drag any file straight into another app.")));
        EXPECT_EQ(shown.width(), 340);
    }
}

TEST_F(TrayPopupTest, EmptyListSaysScanningThenNoDownloads)
{
    makeStore();
    // Built before the scan and kept through it, so the same popup has to pass from one text to
    // the other.
    TrayPopup &shown = popup();
    m_store->refresh();
    ASSERT_TRUE(m_store->isScanning());
    EXPECT_EQ(shown.emptyText(), QStringLiteral("Scanning…"));
    EXPECT_FALSE(shown.hintShown());
    QSignalSpy finished(m_store.get(), &LibraryStore::scanFinished);
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(shown.emptyText(), QStringLiteral("No downloads yet"));
    EXPECT_FALSE(shown.hintShown());
    EXPECT_TRUE(shown.rows().isEmpty());
}

TEST_F(TrayPopupTest, RowsRevealOnHoverAndOpenOnClick)
{
    downloads(2);
    makeStore();
    ASSERT_TRUE(refreshAndWait());
    TrayPopup &shown = popup();
    // A child widget counts as visible only while its window is shown, so the checks on the reveal
    // button need the popup open.
    shown.show();
    TrayPopupRow *row = shown.rows().value(0);
    ASSERT_TRUE(row);
    const QString path = m_store->snapshot().recentDownloads()[0].path();
    EXPECT_FALSE(row->revealButton()->isVisible());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent() delivers at once, so the hover state can be checked on the next line without
    // running the event loop or moving a real pointer.
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->hovering());
    EXPECT_TRUE(row->revealButton()->isVisible());
    EXPECT_EQ(row->revealButton()->toolTip(), QStringLiteral("Show in Files"));
    QTest::mouseClick(row->revealButton(), Qt::LeftButton);
    EXPECT_EQ(m_log, QStringList{QStringLiteral("reveal ") + path});
    // Used, the popup closes, as a menu does.
    EXPECT_FALSE(shown.isVisible());

    // Opened again because in a closed popup the reveal button would count as hidden whatever the
    // leave event did.
    shown.show();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->revealButton()->isVisible());
    m_log.clear();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    EXPECT_EQ(m_log, QStringList{QStringLiteral("open ") + path});
    EXPECT_FALSE(shown.isVisible());
}

TEST_F(TrayPopupTest, HeaderAndFooterButtons)
{
    makeStore();
    popup().show();
    QToolButton *shelf = nullptr;
    QToolButton *search = nullptr;
    for (QToolButton *button : m_popup->findChildren<QToolButton *>()) {
        // The header buttons are told apart by their tooltips, which also pins the shortcuts named
        // there.
        if (button->toolTip() == QStringLiteral("Show the Shelf (Ctrl+Shift+S)"))
            shelf = button;
        if (button->toolTip() == QStringLiteral("Quick Search (Ctrl+Shift+Space)"))
            search = button;
    }
    ASSERT_TRUE(shelf && search);
    ASSERT_TRUE(find<QLabel>(QStringLiteral("Latest Downloads")));
    // Each button does its one thing and closes the popup.
    QList<QAbstractButton *> buttons{shelf, search};
    for (const char *title : {"Open Vantrello", "Downloads Folder", "Quit"}) {
        QPushButton *button = find<QPushButton>(QString::fromUtf8(title));
        ASSERT_TRUE(button) << title;
        buttons.append(button);
    }
    // Has to keep the order of the buttons list, since both are read with the same index.
    const QStringList done{"shelf", "quick search", "main window", "downloads", "quit"};
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        m_popup->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_popup.get()));
        QTest::mouseClick(buttons[i], Qt::LeftButton);
        // The log is never cleared here, so after the second click it must read "shelf", "quick
        // search". A button that ran two actions, or none, fails at its own step.
        EXPECT_EQ(m_log, done.mid(0, i + 1));
        EXPECT_FALSE(m_popup->isVisible()) << done[i].toStdString();
    }
}

TEST_F(TrayPopupTest, ShowingInstallsTheOpenMainWindowActionOnlyWhenAbsent)
{
    makeStore();
    // Guards the premise: with an action already set, the next check would pass without the popup
    // doing anything.
    ASSERT_FALSE(m_app->openMainWindow());
    popup().show();
    EXPECT_TRUE(m_app->openMainWindow());

    int ownCalls = 0;
    m_app->setOpenMainWindow([&ownCalls] { ++ownCalls; });
    // Showing a visible widget again does nothing, so it's hidden first to make the second show a
    // real one.
    m_popup->hide();
    m_popup->show();
    // The first call fetches the stored function and the second pair of parentheses runs it. The
    // count reaches 1 only if the second show left the test's own action in place.
    m_app->openMainWindow()();
    EXPECT_EQ(ownCalls, 1);
}

TEST_F(TrayPopupTest, ScreenshotInLightAndDark)
{
    downloads(4);
    makeStore();
    ASSERT_TRUE(refreshAndWait());
    // The callback builds a new popup whenever it's called. The fixture keeps ownership, and the
    // pointer handed back is only for grabbing.
    grabInLightAndDark(QStringLiteral("tray-popup"), [this] {
        TrayPopup &shown = popup();
        shown.show();
        return static_cast<QWidget *>(&shown);
    });
}

} // namespace
