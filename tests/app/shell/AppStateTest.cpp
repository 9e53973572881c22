/*
 * Checks what the application state reads from the stored settings, what it writes back, and when
 * it tells others of a change. The tests share one Defaults in a temporary home, and restart()
 * builds another AppState on it, so what one state stored can be compared with what a fresh one
 * reads. Signal spies count the changes told, which for some setters are fewer than the
 * assignments. Saved searches tie the parts together: saving or deleting one can change the list,
 * the stored text, the query and the sidebar's choice.
 */
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/platform/Defaults.h"
#include "support/TempHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A new home and new settings are made for each test, so no stored value carries over from one to
// the next.
class AppStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running, so no test works with
        // settings in a directory that is not there.
        ASSERT_TRUE(m_home.isValid());
        m_defaults = std::make_unique<Defaults>(m_home.filePath(QStringLiteral(".config/Vantrello/defaults.json")));
    }

    // A state made the way a new start makes it, from what is stored now.
    std::unique_ptr<AppState> restart() { return std::make_unique<AppState>(*m_defaults); }

    // Declared before m_defaults and therefore destroyed after it, so the settings object is gone
    // before the directory that holds its file.
    TempHome m_home;
    std::unique_ptr<Defaults> m_defaults;
};

// These are also the values that a setting falls back to when what is stored cannot be used.
TEST_F(AppStateTest, FirstStartWithEmptySettings)
{
    const auto app = restart();
    EXPECT_EQ(app->sidebar(), SidebarItem::of(SidebarItem::Kind::home));
    EXPECT_EQ(app->viewMode(), ViewMode::grid);
    EXPECT_EQ(app->sort(), SortKey::modified);
    EXPECT_EQ(app->look(), Look::playful);
    EXPECT_EQ(app->tileSize(), 140);
    EXPECT_TRUE(app->savedSearches().isEmpty());
    EXPECT_TRUE(app->query().isEmpty());
    EXPECT_FALSE(app->renameItems().has_value());
    EXPECT_FALSE(bool(app->openMainWindow()));
}

// Stores one value at a time, starts a state from it and removes it again. Names match with their
// case, so "List" gives the default grid, and a value of the wrong type gives the default too: the
// number 3 as a sort key leaves it at modified.
TEST_F(AppStateTest, StoredSettingsAreMatchedExactly)
{
    struct Case
    {
        const char *key;
        QJsonValue stored;
        std::function<bool(const AppState &)> holds;
    };
    const QList<Case> cases{
        {"viewMode", QStringLiteral("list"), [](const AppState &a) { return a.viewMode() == ViewMode::list; }},
        {"viewMode", QStringLiteral("List"), [](const AppState &a) { return a.viewMode() == ViewMode::grid; }},
        {"viewMode", QStringLiteral("table"), [](const AppState &a) { return a.viewMode() == ViewMode::grid; }},
        {"sort", QStringLiteral("size"), [](const AppState &a) { return a.sort() == SortKey::size; }},
        {"sort", QStringLiteral("Name"), [](const AppState &a) { return a.sort() == SortKey::modified; }},
        {"sort", 3, [](const AppState &a) { return a.sort() == SortKey::modified; }},
        {"look", QStringLiteral("minimal"), [](const AppState &a) { return a.look() == Look::minimal; }},
        {"look", QStringLiteral("Minimal"), [](const AppState &a) { return a.look() == Look::playful; }},
        // Any number as stored, also outside the range the controls offer:
        // the grid bounds what it draws itself.
        {"tileSize", 200, [](const AppState &a) { return a.tileSize() == 200; }},
        {"tileSize", 500, [](const AppState &a) { return a.tileSize() == 500; }},
        {"tileSize", 1e12, [](const AppState &a) { return a.tileSize() == 1e12; }},
        {"tileSize", 12.5, [](const AppState &a) { return a.tileSize() == 12.5; }},
        {"tileSize", -140, [](const AppState &a) { return a.tileSize() == -140; }},
        {"tileSize", QStringLiteral("150"), [](const AppState &a) { return a.tileSize() == 140; }},
        {"tileSize", true, [](const AppState &a) { return a.tileSize() == 140; }},
    };
    for (const Case &c : cases) {
        m_defaults->setValue(QString::fromLatin1(c.key), c.stored);
        // A JSON document holds an object or an array, not a bare value, so the value is wrapped
        // in an object to print it.
        EXPECT_TRUE(c.holds(*restart())) << c.key << " = " << QJsonDocument(QJsonObject{{"v", c.stored}}).toJson().constData();
        m_defaults->remove(QString::fromLatin1(c.key));
    }
}

// Setters of stored settings do two separate things: they write the value each time and send the
// signal when it differs from the current one.
TEST_F(AppStateTest, StoredSettingsWrittenOnEveryAssignmentButToldOnlyOnChange)
{
    const auto app = restart();
    QSignalSpy viewMode(app.get(), &AppState::viewModeChanged);
    // Removed so that a value found afterwards must have been written by the assignment below,
    // which changes nothing in the state itself.
    m_defaults->remove(QStringLiteral("viewMode"));
    app->setViewMode(ViewMode::grid); // the current value
    EXPECT_EQ(viewMode.count(), 0);
    EXPECT_EQ(m_defaults->stringValue(QStringLiteral("viewMode")), QStringLiteral("grid"));

    // The settings file removed behind the program's back: assigning the
    // current value writes it again.
    ASSERT_TRUE(m_defaults->flush());
    // The flush came first so that no write is still pending that could bring the file back by
    // itself.
    ASSERT_TRUE(QFile::remove(m_defaults->filePath()));
    app->setViewMode(ViewMode::grid);
    ASSERT_TRUE(m_defaults->flush());
    // A second Defaults reads the file from disk. The first could answer from memory and would not
    // prove that the file was written.
    EXPECT_EQ(Defaults(m_defaults->filePath()).stringValue(QStringLiteral("viewMode")), QStringLiteral("grid"));

    app->setViewMode(ViewMode::list);
    app->setSort(SortKey::kind);
    app->setLook(Look::minimal);
    app->setTileSize(200);
    // Of the three assignments to the view mode, two repeated grid and one changed it to list,
    // hence one signal.
    EXPECT_EQ(viewMode.count(), 1);
    const auto again = restart();
    EXPECT_EQ(again->viewMode(), ViewMode::list);
    EXPECT_EQ(again->sort(), SortKey::kind);
    EXPECT_EQ(again->look(), Look::minimal);
    EXPECT_EQ(again->tileSize(), 200);

    // A NaN never equals the current value, not even another NaN.
    QSignalSpy tile(app.get(), &AppState::tileSizeChanged);
    app->setTileSize(std::nan(""));
    app->setTileSize(std::nan(""));
    EXPECT_EQ(tile.count(), 2);
}

// These fields tell of a change by comparing the new value with the old, so the counts below show
// what counts as equal for each.
TEST_F(AppStateTest, ObservableFieldsTellOnlyOnChange)
{
    const auto app = restart();
    QSignalSpy sidebar(app.get(), &AppState::sidebarChanged);
    QSignalSpy rename(app.get(), &AppState::renameItemsChanged);
    QSignalSpy opener(app.get(), &AppState::openMainWindowChanged);

    const SavedSearch search{QUuid::createUuid(), QStringLiteral("Pdfs"), QStringLiteral("pdfs")};
    app->setSidebar(SidebarItem::ofSaved(search));
    app->setSidebar(SidebarItem::ofSaved(search));
    EXPECT_EQ(sidebar.count(), 1);
    // Same id, other name: another destination.
    app->setSidebar(SidebarItem::ofSaved({search.id, QStringLiteral("Other"), search.query}));
    EXPECT_EQ(sidebar.count(), 2);
    app->setSidebar(SidebarItem::ofTag(QStringLiteral("Red")));
    app->setSidebar(SidebarItem::ofLocation(QStringLiteral("Red")));
    // The tag and the location share the text "Red" but differ in kind, so both are changes: 2 + 2
    // = 4.
    EXPECT_EQ(sidebar.count(), 4);
    app->setSidebar(std::nullopt);
    EXPECT_EQ(sidebar.count(), 5);

    // An empty list is present: it differs from none.
    app->setRenameItems(QList<FileItem>{});
    app->setRenameItems(std::nullopt);
    app->setRenameItems(std::nullopt);
    // From none to an empty list and back to none are two changes; the last assignment repeats
    // none and is not told.
    EXPECT_EQ(rename.count(), 2);

    app->setOpenMainWindow({});
    app->setOpenMainWindow({});
    // Functions cannot be compared with each other, so each assignment counts as a change, even
    // from empty to empty.
    EXPECT_EQ(opener.count(), 2);
}

// Goes from a typed query to a stored search: trimmed, named, selected in the sidebar and read
// back by a new state.
TEST_F(AppStateTest, SaveSearchTrimsNamesAndSelectsIt)
{
    const auto app = restart();
    app->setQuery(QStringLiteral("  invoices\t"));
    // Blanks alone are trimmed to nothing, and nothing is saved. The typed query stays, which the
    // next call relies on.
    app->saveSearch(QStringLiteral("   "));
    EXPECT_TRUE(app->savedSearches().isEmpty());

    app->saveSearch(app->query());
    ASSERT_EQ(app->savedSearches().size(), 1);
    const SavedSearch saved = app->savedSearches().constFirst();
    EXPECT_EQ(saved.query, QStringLiteral("invoices"));
    EXPECT_EQ(saved.name, QStringLiteral("Invoices"));
    // Saving empties the query and selects the new search, so the sidebar's choice takes over from
    // the typed text.
    EXPECT_TRUE(app->query().isEmpty());
    EXPECT_EQ(app->sidebar(), SidebarItem::ofSaved(saved));

    QSignalSpy searches(app.get(), &AppState::savedSearchesChanged);
    app->saveSearch(QStringLiteral("invoices"));
    EXPECT_EQ(app->savedSearches().size(), 1);
    // The trimmed query is saved already, so the list stays as it is and no change is told.
    EXPECT_EQ(searches.count(), 0);

    // Only spaces and tabs are trimmed; the first character (a whole
    // grapheme) is upper-cased.
    app->saveSearch(QStringLiteral("e\u0301clair\n"));
    ASSERT_EQ(app->savedSearches().size(), 2);
    EXPECT_EQ(app->savedSearches().at(1).query, QStringLiteral("e\u0301clair\n"));
    EXPECT_EQ(app->savedSearches().at(1).name, QStringLiteral("E\u0301clair\n"));

    // Stored as JSON text, ids upper-case, and read back in order.
    const QString stored = m_defaults->stringValue(QStringLiteral("savedSearches"));
    // QUuid writes its hexadecimal digits in lower case, so the text is converted before it is
    // looked for.
    EXPECT_TRUE(stored.contains(saved.id.toString(QUuid::WithoutBraces).toUpper())) << qPrintable(stored);
    EXPECT_EQ(restart()->savedSearches(), app->savedSearches());
}

// Decoding is all or nothing, and a text that fails is not overwritten at the start, so the user's
// stored data is not lost by reading it.
TEST_F(AppStateTest, UndecodableSavedSearchesGiveNoneAndStayStored)
{
    const QString good = QStringLiteral("{\"id\":\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"name\":\"A\",\"query\":\"a\"}");
    // The cases are text that is no JSON, an object where a list is expected, a missing query, an
    // id that is no UUID, and a query that is a number. The id in braces is a form QUuid itself
    // can read, so the decoder is stricter than that class.
    const QList<QString> bad{
        QStringLiteral("not json"),
        QStringLiteral("{\"id\":\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\"}"),
        QStringLiteral("[{\"id\":\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"name\":\"A\"}]"),
        QStringLiteral("[{\"id\":\"nope\",\"name\":\"A\",\"query\":\"a\"}]"),
        QStringLiteral("[{\"id\":\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\",\"name\":\"A\",\"query\":\"a\"}]"),
        QStringLiteral("[{\"id\":\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"name\":\"A\",\"query\":7}]"),
        // One bad entry spoils the list.
        QStringLiteral("[%1, {\"name\":\"B\",\"query\":\"b\"}]").arg(good),
    };
    for (const QString &stored : bad) {
        m_defaults->setValue(QStringLiteral("savedSearches"), stored);
        EXPECT_TRUE(restart()->savedSearches().isEmpty()) << qPrintable(stored);
        EXPECT_EQ(m_defaults->stringValue(QStringLiteral("savedSearches")), stored);
    }
    // The same entry that was spoiled above loads when it stands alone, so it was its company that
    // made the list fail.
    m_defaults->setValue(QStringLiteral("savedSearches"), QStringLiteral("[%1]").arg(good));
    const auto app = restart();
    ASSERT_EQ(app->savedSearches().size(), 1);
    EXPECT_EQ(app->savedSearches().constFirst().id, QUuid(QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0")));
}

// Deleting changes the sidebar when the deleted search is the one chosen there, and leaves it
// alone otherwise.
TEST_F(AppStateTest, DeletingTheShownSavedSearchReturnsHome)
{
    const auto app = restart();
    app->saveSearch(QStringLiteral("pdfs"));
    app->saveSearch(QStringLiteral("photos"));
    const SavedSearch pdfs = app->savedSearches().at(0);
    const SavedSearch photos = app->savedSearches().at(1);
    // Saving selects the new search, so the one saved last is chosen, and deleting the first must
    // not disturb it.
    ASSERT_EQ(app->sidebar(), SidebarItem::ofSaved(photos));

    app->deleteSavedSearch(pdfs.id);
    EXPECT_EQ(app->sidebar(), SidebarItem::ofSaved(photos));
    app->deleteSavedSearch(photos.id);
    EXPECT_EQ(app->sidebar(), SidebarItem::of(SidebarItem::Kind::home));
    EXPECT_TRUE(restart()->savedSearches().isEmpty());

    QSignalSpy searches(app.get(), &AppState::savedSearchesChanged);
    app->deleteSavedSearch(QUuid::createUuid());
    // An unknown id removes nothing, yet the signal is sent, so listeners must not take it as
    // proof that the list differs.
    EXPECT_EQ(searches.count(), 1);
}

// Starts from a query, a sidebar choice and two selected files, to show which of these revealing a
// file replaces and which it keeps.
TEST_F(AppStateTest, RevealClearsTheSearchSelectsAndOpens)
{
    const auto app = restart();
    int opened = 0;
    // Counts the calls, since the state opens the window through this function and holds no window
    // itself.
    app->setOpenMainWindow([&opened] { ++opened; });
    app->setQuery(QStringLiteral("pdfs"));
    app->setSidebar(SidebarItem::of(SidebarItem::Kind::large));
    app->setSelection({QStringLiteral("/a"), QStringLiteral("/b")});
    app->reveal(QStringLiteral("/c"));
    EXPECT_TRUE(app->query().isEmpty());
    // The revealed file replaces the two selected before; it is not added to them.
    EXPECT_EQ(app->selection(), QSet<QString>{QStringLiteral("/c")});
    EXPECT_TRUE(app->showInspector());
    EXPECT_EQ(opened, 1);
    // The destination stays. Only the query that covered it has been cleared.
    EXPECT_EQ(app->sidebar(), SidebarItem::of(SidebarItem::Kind::large));
}

} // namespace
