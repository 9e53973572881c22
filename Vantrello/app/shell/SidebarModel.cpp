#include "Vantrello/app/shell/SidebarModel.h"

#include "Vantrello/app/library/FolderNames.h"
#include "Vantrello/app/shell/Destinations.h"
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/library/TagColor.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

namespace {

// An integer badge of 0 shows nothing.
QString countBadge(qsizetype count)
{
    return count > 0 ? formatGroupedInteger(count) : QString();
}

QString problemBadge(const FolderProblem &problem)
{
    switch (problem.kind) {
    case FolderProblem::Kind::noPermission:
        return QStringLiteral("No access");
    case FolderProblem::Kind::missing:
        return QStringLiteral("Missing");
    case FolderProblem::Kind::cloudOnly:
        break;
    }
    return QStringLiteral("Online only");
}

} // namespace

SidebarModel::SidebarModel(LibraryStore &store, AppState &app, AutoSorter &sorter, QObject *parent)
    : QStandardItemModel(parent)
    , m_store(store)
    , m_app(app)
    , m_sorter(sorter)
{
    const auto rebuildNow = [this] { rebuild(); };
    connect(&store, &LibraryStore::snapshotChanged, this, rebuildNow);
    connect(&store, &LibraryStore::collectionsChanged, this, rebuildNow);
    connect(&store, &LibraryStore::rootsChanged, this, rebuildNow);
    connect(&store, &LibraryStore::rootCountsChanged, this, rebuildNow);
    connect(&store, &LibraryStore::problemsChanged, this, rebuildNow);
    connect(&store, &LibraryStore::cleanupCardsChanged, this, rebuildNow);
    connect(&app, &AppState::lookChanged, this, rebuildNow);
    connect(&app, &AppState::savedSearchesChanged, this, rebuildNow);
    connect(&sorter, &AutoSorter::autoEnabledChanged, this, rebuildNow);
    rebuild();
}

void SidebarModel::rebuild()
{
    Q_EMIT aboutToRebuild();
    clear();
    m_destinations.clear();
    addLibrarySection();
    addCollectionsSection();
    addTidyUpSection();
    addLocationsSection();
    addSavedSearchesSection();
    addTagsSection();
    Q_EMIT rebuilt();
}

std::optional<SidebarItem> SidebarModel::destination(const QModelIndex &index) const
{
    if (!index.isValid())
        return std::nullopt;
    const QVariant stored = index.data(DestinationRole);
    if (!stored.isValid())
        return std::nullopt;
    const int position = stored.toInt();
    if (position < 0 || position >= m_destinations.size())
        return std::nullopt;
    return m_destinations.at(position);
}

QModelIndex SidebarModel::indexOf(const SidebarItem &item) const
{
    for (int section = 0; section < rowCount(); ++section) {
        const QModelIndex parentIndex = index(section, 0);
        for (int row = 0; row < rowCount(parentIndex); ++row) {
            const QModelIndex rowIndex = index(row, 0, parentIndex);
            if (destination(rowIndex) == item)
                return rowIndex;
        }
    }
    return QModelIndex();
}

QStandardItem *SidebarModel::addSection(const QString &header)
{
    auto *section = new QStandardItem(header);
    section->setFlags(Qt::ItemIsEnabled);
    section->setData(-1, DestinationRole);
    appendRow(section);
    return section;
}

QStandardItem *SidebarModel::addRow(QStandardItem *section, const QString &title, const QIcon &icon,
                                    const SidebarItem &item, const QString &badge)
{
    auto *row = new QStandardItem(icon, title);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    row->setData(badge, BadgeRole);
    row->setData(int(m_destinations.size()), DestinationRole);
    m_destinations.append(item);
    section->appendRow(row);
    return row;
}

void SidebarModel::addLibrarySection()
{
    using Kind = SidebarItem::Kind;
    const LibrarySnapshot &snapshot = m_store.snapshot();
    QStandardItem *section = addSection(QStringLiteral("Library"));
    addRow(section, QStringLiteral("Home"), symbolIcon(QStringLiteral("house")), SidebarItem::of(Kind::home));
    addRow(section, QStringLiteral("Ask Vantrello"), symbolIcon(QStringLiteral("sparkles")),
           SidebarItem::of(Kind::ask));
    addRow(section, QStringLiteral("Recents"), symbolIcon(QStringLiteral("clock")), SidebarItem::of(Kind::recents));
    for (FileCategory category : sidebarCategories()) {
        addRow(section, categoryTitle(category),
               symbolIcon(categorySymbol(category), categoryColor(category, m_app.look())),
               SidebarItem::ofCategory(category), countBadge(snapshot.byCategory(category).size()));
    }
    addRow(section, QStringLiteral("Screenshots"), symbolIcon(QStringLiteral("camera.viewfinder")),
           SidebarItem::of(Kind::screenshots), countBadge(snapshot.screenshots().size()));
}

void SidebarModel::addCollectionsSection()
{
    const SmartCollections &collections = m_store.collections();
    if (collections.empty())
        return;
    QStandardItem *section = addSection(QStringLiteral("Collections"));
    for (SmartCollection collection : allSmartCollections()) {
        const auto entry = collections.find(collection);
        if (entry == collections.end() || entry->second.isEmpty())
            continue;
        addRow(section, collectionTitle(collection),
               symbolIcon(collectionSymbol(collection), collectionTint(collection, m_app.look())),
               SidebarItem::ofCollection(collection), countBadge(entry->second.size()));
    }
}

void SidebarModel::addTidyUpSection()
{
    using Kind = SidebarItem::Kind;
    QStandardItem *section = addSection(QStringLiteral("Tidy Up"));
    addRow(section, QStringLiteral("Downloaded From"), symbolIcon(QStringLiteral("arrow.down.circle")),
           SidebarItem::of(Kind::sources));
    addRow(section, QStringLiteral("Auto-Sort"), symbolIcon(QStringLiteral("arrow.triangle.branch")),
           SidebarItem::of(Kind::autoSort), m_sorter.autoEnabled() ? QStringLiteral("On") : QString());
    addRow(section, QStringLiteral("Duplicates"), symbolIcon(QStringLiteral("square.on.square")),
           SidebarItem::of(Kind::duplicates));
    const qint64 reclaimable = m_store.reclaimableBytes();
    addRow(section, QStringLiteral("Clean Up"), symbolIcon(QStringLiteral("sparkles")), SidebarItem::of(Kind::cleanup),
           reclaimable > 0 ? formatByteCount(reclaimable) : QString());
    addRow(section, QStringLiteral("Large Files"), symbolIcon(QStringLiteral("externaldrive")),
           SidebarItem::of(Kind::large));
    addRow(section, QStringLiteral("Never Opened"), symbolIcon(QStringLiteral("eye.slash")),
           SidebarItem::of(Kind::neverOpened));
    addRow(section, QStringLiteral("Storage"), symbolIcon(QStringLiteral("chart.pie")), SidebarItem::of(Kind::storage));
}

void SidebarModel::addLocationsSection()
{
    QStandardItem *section = addSection(QStringLiteral("Locations"));
    for (const QString &root : m_store.roots()) {
        const QString key = rootKey(root);
        const int count = m_store.rootCounts().value(key, 0);
        const auto problem = m_store.problems().constFind(key);
        const bool hasProblem = problem != m_store.problems().cend();
        QString badge = countBadge(count);
        if (badge.isEmpty() && hasProblem)
            badge = problemBadge(*problem);
        QStandardItem *row =
            addRow(section, folderDisplayName(root), symbolIcon(folderSymbol(root)), SidebarItem::ofLocation(key), badge);
        if (hasProblem) {
            row->setData(problem->message(), ProblemRole);
            row->setToolTip(problem->message());
        }
    }
}

void SidebarModel::addSavedSearchesSection()
{
    const QList<SavedSearch> &searches = m_app.savedSearches();
    if (searches.isEmpty())
        return;
    QStandardItem *section = addSection(QStringLiteral("Saved Searches"));
    for (const SavedSearch &search : searches)
        addRow(section, search.name, symbolIcon(QStringLiteral("magnifyingglass")), SidebarItem::ofSaved(search));
}

void SidebarModel::addTagsSection()
{
    const QList<SourceGroup> &tags = m_store.snapshot().tagGroups();
    if (tags.isEmpty())
        return;
    QStandardItem *section = addSection(QStringLiteral("Tags"));
    for (const SourceGroup &group : tags)
        addRow(section, group.name, dotIcon(tagColor(group.name)), SidebarItem::ofTag(group.name),
               countBadge(group.items.size()));
}
