/*
 * Holds what the main window shows and keeps the lasting part of it in the settings. The
 * constructor reads the stored values straight into the members, so loading neither signals nor
 * writes back. After that, changes go through setters that put the new value in place before they
 * emit, so a slot reading the state sees the new one; where a setter returns early on an equal
 * value, views that echo a change back cannot loop. Saving a search, deleting one and revealing a
 * file are built from these steps, and their order decides what observers find at each signal.
 */
#include "Vantrello/app/shell/AppState.h"

#include "Vantrello/platform/Characters.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/QueryText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// These names are the stored format: with a changed key the old value is no longer read and the
// setting falls back to its default.
const QString viewModeKey = QStringLiteral("viewMode");
const QString sortKey = QStringLiteral("sort");
const QString lookKey = QStringLiteral("look");
const QString tileSizeKey = QStringLiteral("tileSize");
const QString savedSearchesKey = QStringLiteral("savedSearches");

// The first character (grapheme cluster) upper-cased, the rest unchanged.
QString capitalizedFirst(const QString &text)
{
    // The cut is made once and used for both halves, since upper-casing can change the length:
    // "ßa" becomes "SSa", and "tax 2023" becomes "Tax 2023".
    const qsizetype firstEnd = Characters::end(text, 1);
    return text.left(firstEnd).toUpper() + text.mid(firstEnd);
}

std::optional<SavedSearch> savedSearchFromJson(const QJsonValue &value)
{
    // Strict on types: a missing field reads as undefined, which is no string, and so rejects the
    // entry just as a number would. Empty names and queries pass.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue query = object.value(QStringLiteral("query"));
    if (!id.isString() || !name.isString() || !query.isString())
        return std::nullopt;
    // Only the plain hyphenated form counts as a UUID (no braces); the nil
    // UUID is a valid value that QUuid reports as null.
    const QString idText = id.toString();
    const QUuid uuid = QUuid::fromString(idText);
    const bool isNil = idText == QLatin1String("00000000-0000-0000-0000-000000000000");
    // 32 hex digits and four hyphens make 36 characters; the braced form has 38 and fails here
    // even though QUuid can parse it.
    if (idText.size() != 36 || (uuid.isNull() && !isNil))
        return std::nullopt;
    return SavedSearch{uuid, name.toString(), query.toString()};
}

} // namespace

size_t qHash(const SavedSearch &search, size_t seed)
{
    // Must cover no field that equality ignores, or equal searches could land in different hash
    // buckets.
    return qHashMulti(seed, search.id, search.name, search.query);
}

SidebarItem SidebarItem::ofCategory(FileCategory category)
{
    SidebarItem item = of(Kind::category);
    item.category = category;
    return item;
}

SidebarItem SidebarItem::ofCollection(SmartCollection collection)
{
    SidebarItem item = of(Kind::collection);
    item.collection = collection;
    return item;
}

SidebarItem SidebarItem::ofTag(const QString &tag)
{
    SidebarItem item = of(Kind::tag);
    item.text = tag;
    return item;
}

SidebarItem SidebarItem::ofLocation(const QString &path)
{
    SidebarItem item = of(Kind::location);
    item.text = path;
    return item;
}

SidebarItem SidebarItem::ofSaved(const SavedSearch &search)
{
    SidebarItem item = of(Kind::saved);
    item.saved = search;
    return item;
}

bool operator==(const SidebarItem &a, const SidebarItem &b)
{
    // Once the kinds match, only the payload of that kind is compared; kinds without one, such as
    // home, are equal by kind alone.
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case SidebarItem::Kind::category:
        return a.category == b.category;
    case SidebarItem::Kind::collection:
        return a.collection == b.collection;
    case SidebarItem::Kind::tag:
    case SidebarItem::Kind::location:
        return a.text == b.text;
    case SidebarItem::Kind::saved:
        return a.saved == b.saved;
    default:
        return true;
    }
}

QString viewModeString(ViewMode mode)
{
    return mode == ViewMode::list ? QStringLiteral("list") : QStringLiteral("grid");
}

AppState &AppState::shared()
{
    // Never released: views and background hand-offs may reach it until exit.
    static AppState *state = new AppState(Defaults::shared());
    return *state;
}

AppState::AppState(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // Only the exact text "list" selects the list; a missing or unknown value gives the grid. The
    // look below falls back to playful in the same way.
    m_viewMode = m_defaults.stringValue(viewModeKey) == QLatin1String("list") ? ViewMode::list : ViewMode::grid;
    m_sort = sortKeyFromString(m_defaults.stringValue(sortKey)).value_or(SortKey::modified);
    m_look = m_defaults.stringValue(lookKey) == QLatin1String("minimal") ? Look::minimal : Look::playful;
    m_tileSize = m_defaults.doubleValue(tileSizeKey, 140);
    m_savedSearches = loadSavedSearches();
    // The selection lives in m_files, so its signal is passed on for observers that know only this
    // object.
    connect(&m_files, &FileSelection::selectionChanged, this, &AppState::selectionChanged);
}

void AppState::setSidebar(const std::optional<SidebarItem> &sidebar)
{
    // Absent and home differ here, so going from one to the other signals although both are read
    // as home.
    if (sidebar == m_sidebar)
        return;
    m_sidebar = sidebar;
    Q_EMIT sidebarChanged();
}

void AppState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void AppState::setGridFocusToken(int token)
{
    if (token == m_gridFocusToken)
        return;
    m_gridFocusToken = token;
    Q_EMIT gridFocusTokenChanged();
}

void AppState::setShowInspector(bool show)
{
    if (show == m_showInspector)
        return;
    m_showInspector = show;
    Q_EMIT showInspectorChanged();
}

void AppState::setQuickLookURL(const std::optional<QString> &path)
{
    if (path == m_quickLookURL)
        return;
    m_quickLookURL = path;
    Q_EMIT quickLookURLChanged();
}

void AppState::setRenameItems(const std::optional<QList<FileItem>> &items)
{
    if (items == m_renameItems)
        return;
    m_renameItems = items;
    Q_EMIT renameItemsChanged();
}

void AppState::setOpenMainWindow(std::function<void()> action)
{
    // Functions cannot be compared: every assignment is a change.
    m_openMainWindow = std::move(action);
    Q_EMIT openMainWindowChanged();
}

void AppState::setViewMode(ViewMode mode)
{
    // Written before the comparison, so choosing the value that is already in effect still stores
    // it: with nothing stored, picking the grid writes "grid" and emits nothing.
    m_defaults.setValue(viewModeKey, viewModeString(mode));
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    Q_EMIT viewModeChanged();
}

void AppState::setSort(SortKey key)
{
    m_defaults.setValue(sortKey, sortKeyString(key));
    if (key == m_sort)
        return;
    m_sort = key;
    Q_EMIT sortChanged();
}

void AppState::setLook(Look look)
{
    m_defaults.setValue(lookKey, lookString(look));
    if (look == m_look)
        return;
    m_look = look;
    Q_EMIT lookChanged();
}

void AppState::setTileSize(double size)
{
    m_defaults.setValue(tileSizeKey, size);
    // A NaN never equals itself, so assigning one always tells.
    if (size == m_tileSize)
        return;
    m_tileSize = size;
    Q_EMIT tileSizeChanged();
}

void AppState::setSavedSearches(const QList<SavedSearch> &searches)
{
    // Compared before the assignment, which would otherwise make both sides equal. Order counts
    // too: the same searches rearranged are a change.
    const bool changed = searches != m_savedSearches;
    m_savedSearches = searches;
    persistSavedSearches();
    if (changed)
        Q_EMIT savedSearchesChanged();
}

void AppState::forgetFiles(const QSet<QString> &paths)
{
    m_files.forget(paths);
    // Only a preview of one of these paths is closed; a preview of another file stays open.
    if (m_quickLookURL && paths.contains(*m_quickLookURL))
        setQuickLookURL(std::nullopt);
}

void AppState::saveSearch(const QString &text)
{
    const QString query = trimmedQuery(text);
    if (query.isEmpty())
        return;
    // The match is exact, case included: "tax" and "Tax" can both be saved, and both are then
    // named "Tax". A query already saved leaves the search field and the sidebar as they are.
    const bool known = std::any_of(m_savedSearches.cbegin(), m_savedSearches.cend(),
                                   [&query](const SavedSearch &search) { return search.query == query; });
    if (known)
        return;
    const SavedSearch search{QUuid::createUuid(), capitalizedFirst(query), query};
    // The list comes first, so that whoever reacts to the sidebar change below already finds the
    // new search in it.
    setSavedSearches(m_savedSearches + QList<SavedSearch>{search});
    setQuery(QString());
    setSidebar(SidebarItem::ofSaved(search));
}

void AppState::deleteSavedSearch(const QUuid &id)
{
    // Loading does not check that ids are unique, so every entry with this id goes, not just the
    // first.
    m_savedSearches.removeIf([&id](const SavedSearch &search) { return search.id == id; });
    persistSavedSearches();
    // Told even when nothing matched: the sidebar redraws either way.
    Q_EMIT savedSearchesChanged();
    // The sidebar holds its own copy of the search, so it is matched by id alone. If the deleted
    // search was on show, the window returns to home.
    if (m_sidebar && m_sidebar->kind == SidebarItem::Kind::saved && m_sidebar->saved.id == id)
        setSidebar(SidebarItem::of(SidebarItem::Kind::home));
}

void AppState::reveal(const QString &path)
{
    // The state is set before the window is opened, so a newly made one can start from it. With no
    // action installed the state still changes.
    setQuery(QString());
    setSelection({path});
    setShowInspector(true);
    // The installed action shows, raises and activates the main window,
    // which also brings the application forward.
    // A copy: the action may install a new one while it runs.
    if (const std::function<void()> open = m_openMainWindow)
        open();
}

void AppState::persistSavedSearches()
{
    QJsonArray list;
    for (const SavedSearch &search : std::as_const(m_savedSearches)) {
        // The id is written without braces, as loading requires; its upper case makes no
        // difference when read back.
        list.append(QJsonObject{
            {QStringLiteral("id"), search.id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("name"), search.name},
            {QStringLiteral("query"), search.query},
        });
    }
    // Kept as JSON text, the form other readers of the settings expect.
    m_defaults.setValue(savedSearchesKey, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

QList<SavedSearch> AppState::loadSavedSearches() const
{
    const QString stored = m_defaults.stringValue(savedSearchesKey);
    // Nothing stored yet gives an empty list, as does the "[]" written once the last search is
    // deleted.
    if (stored.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<SavedSearch> searches;
    for (const QJsonValue &value : document.array()) {
        const std::optional<SavedSearch> search = savedSearchFromJson(value);
        // One bad entry makes the whole list unreadable, as a strict decoder would.
        if (!search)
            return {};
        searches.append(*search);
    }
    return searches;
}
