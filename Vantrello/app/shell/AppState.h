#pragma once

#include "Vantrello/app/shell/FileSelection.h"
#include "Vantrello/library/FileCategory.h"
#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/FileOrder.h"
#include "Vantrello/library/SmartCollection.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class Defaults;

// A saved search of the sidebar. Equal (and hashed) over all three fields.
struct SavedSearch
{
    QUuid id;
    QString name;
    QString query; // trimmed

    friend bool operator==(const SavedSearch &, const SavedSearch &) = default;
};
size_t qHash(const SavedSearch &search, size_t seed = 0);

// The main window's destinations. Equal when the case and the payload are equal.
struct SidebarItem
{
    enum class Kind : quint8 {
        home, ask, recents, sources, duplicates, cleanup, large, screenshots, neverOpened, autoSort, storage,
        category, collection, tag, location, saved,
    };

    Kind kind = Kind::home;
    // Payloads: the one of the kind is meaningful, the others keep their defaults.
    FileCategory category = FileCategory::images;     // category
    SmartCollection collection = SmartCollection::receipts; // collection
    QString text;                                      // tag: the tag name; location: the folder path
    SavedSearch saved;                                 // saved

    static SidebarItem of(Kind kind)
    {
        SidebarItem item;
        item.kind = kind;
        return item;
    }
    static SidebarItem ofCategory(FileCategory category);
    static SidebarItem ofCollection(SmartCollection collection);
    static SidebarItem ofTag(const QString &tag);
    static SidebarItem ofLocation(const QString &path);
    static SidebarItem ofSaved(const SavedSearch &search);

    friend bool operator==(const SidebarItem &a, const SidebarItem &b);
};

enum class ViewMode : quint8 { grid, list };

QString viewModeString(ViewMode mode);

// The one state object of the main window. Main thread only. Each observable
// property tells its …Changed signal only when the value differs (except
// openMainWindow, which always tells); the five stored settings are written
// to the settings on every assignment. File URLs are held as paths.
class AppState : public QObject
{
    Q_OBJECT

public:
    static AppState &shared();
    explicit AppState(Defaults &defaults, QObject *parent = nullptr);

    // Absent counts as home wherever it is read.
    const std::optional<SidebarItem> &sidebar() const { return m_sidebar; }
    void setSidebar(const std::optional<SidebarItem> &sidebar);
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    // The selection, its anchor and the list on screen live in the file
    // selection; these two are its set, as the window's state names it.
    const QSet<QString> &selection() const { return m_files.selection(); }
    void setSelection(const QSet<QString> &selection) { m_files.setSelection(selection); }
    FileSelection &fileSelection() { return m_files; }
    const FileSelection &fileSelection() const { return m_files; }

    int gridFocusToken() const { return m_gridFocusToken; }
    void setGridFocusToken(int token);
    bool showInspector() const { return m_showInspector; }
    void setShowInspector(bool show);
    const std::optional<QString> &quickLookURL() const { return m_quickLookURL; }
    void setQuickLookURL(const std::optional<QString> &path);
    const std::optional<QList<FileItem>> &renameItems() const { return m_renameItems; }
    void setRenameItems(const std::optional<QList<FileItem>> &items);
    const std::function<void()> &openMainWindow() const { return m_openMainWindow; }
    void setOpenMainWindow(std::function<void()> action);

    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    SortKey sort() const { return m_sort; }
    void setSort(SortKey key);
    Look look() const { return m_look; }
    void setLook(Look look);
    double tileSize() const { return m_tileSize; }
    void setTileSize(double size);
    const QList<SavedSearch> &savedSearches() const { return m_savedSearches; }
    void setSavedSearches(const QList<SavedSearch> &searches);

    // Files that went to the Trash: they leave the selection (observers are
    // told when it changes), its anchor and the Quick Look preview.
    void forgetFiles(const QSet<QString> &paths);

    void saveSearch(const QString &text);
    void deleteSavedSearch(const QUuid &id);
    void reveal(const QString &path);

Q_SIGNALS:
    void sidebarChanged();
    void queryChanged();
    void selectionChanged();
    void gridFocusTokenChanged();
    void showInspectorChanged();
    void quickLookURLChanged();
    void renameItemsChanged();
    void openMainWindowChanged();
    void viewModeChanged();
    void sortChanged();
    void lookChanged();
    void tileSizeChanged();
    void savedSearchesChanged();

private:
    void persistSavedSearches();
    QList<SavedSearch> loadSavedSearches() const;

    Defaults &m_defaults;
    std::optional<SidebarItem> m_sidebar = SidebarItem::of(SidebarItem::Kind::home);
    QString m_query;
    FileSelection m_files;
    int m_gridFocusToken = 0;
    bool m_showInspector = false;
    std::optional<QString> m_quickLookURL;
    std::optional<QList<FileItem>> m_renameItems;
    std::function<void()> m_openMainWindow;
    ViewMode m_viewMode = ViewMode::grid;
    SortKey m_sort = SortKey::modified;
    Look m_look = Look::playful;
    double m_tileSize = 140;
    QList<SavedSearch> m_savedSearches;
};
