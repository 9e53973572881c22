/*
 * Turns the library's state into the sidebar's sections and rows. A rebuild empties m_destinations
 * and has the add…Section methods describe the wanted rows as plain Section and Row values; addRow
 * files each row's destination in m_destinations as it goes. Then apply() compares that
 * description with the items already in the model and changes only the differences. Items hold
 * just a position in m_destinations, which destination() and indexOf() resolve, so positions and
 * list must come from the same rebuild. Icons take a slower path: applyRow() queues a request and
 * makeSomeIcons() works the queue off in short turns.
 */
#include "Vantrello/app/shell/SidebarModel.h"

#include "Vantrello/app/library/FolderNames.h"
#include "Vantrello/app/shell/Destinations.h"
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/library/TagColor.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>

#include <functional>

namespace {

// An integer badge of 0 shows nothing.
QString countBadge(qsizetype count)
{
    return count > 0 ? formatGroupedInteger(count) : QString();
}

// The badge for a root that has a problem and no files counted. cloudOnly leaves the switch and
// shares the final return, which also answers for a value outside the enum.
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

// One destination row as it should show.
struct SidebarModel::Row
{
    QString title;
    // Compared with the item's IconKeyRole; a picture that looks different needs a different key,
    // or the old one stays.
    QString iconKey;
    std::function<QIcon()> icon; // made only when iconKey differs from the shown one
    QString badge;
    // The problem's full message, shown as the tooltip; empty takes an earlier one away.
    QString problem;
    // Position in m_destinations, filled in by addRow().
    int destination = -1;
};

// The header doubles as the section's identity: apply() matches wanted and shown sections by this
// text, so no two sections may share one.
struct SidebarModel::Section
{
    QString header;
    QList<Row> rows;
};

SidebarModel::SidebarModel(LibraryStore &store, AppState &app, AutoSorter &sorter, QObject *parent)
    : QStandardItemModel(parent)
    , m_store(store)
    , m_app(app)
    , m_sorter(sorter)
{
    // Whatever changed, the whole description is made anew; apply() keeps that cheap for the view.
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
    // An interval of 0 fires once per pass of the event loop and repeats, so makeSomeIcons() has
    // to stop the timer when the queue is empty.
    m_iconTurn.setInterval(0);
    connect(&m_iconTurn, &QTimer::timeout, this, &SidebarModel::makeSomeIcons);
    // Nobody can be connected to rebuilt() yet, so whoever creates the model has to read this
    // first state on its own.
    rebuild();
}

void SidebarModel::showIcons()
{
    if (m_showsIcons)
        return;
    m_showsIcons = true;
    // The constructor's rebuild has already queued requests; until now applyRow() let them wait
    // without starting the timer.
    if (!m_pendingIcons.isEmpty())
        m_iconTurn.start();
}

void SidebarModel::makeSomeIcons()
{
    // A tinted symbol seen for the first time costs a millisecond or more;
    // one already made comes from the symbols' cache.
    constexpr qint64 kTurnBudget = 8;
    QElapsedTimer clock;
    clock.start();
    // The clock is read before an icon, not during one, so a turn can overrun by the last icon.
    // With icons of 3 ms each, the checks see 0, 3 and 6, three icons are made, and the check at 9
    // ends the turn.
    while (!m_pendingIcons.isEmpty() && clock.elapsed() < kTurnBudget) {
        const PendingIcon pending = m_pendingIcons.takeFirst();
        // The row was removed while its request waited, which makes the persistent index invalid.
        if (!pending.index.isValid())
            continue;
        QStandardItem *target = itemFromIndex(pending.index);
        // A later rebuild may have asked for another icon meanwhile.
        if (target->data(IconKeyRole).toString() != pending.key)
            continue;
        target->setIcon(pending.make());
    }
    if (m_pendingIcons.isEmpty())
        m_iconTurn.stop();
}

void SidebarModel::rebuild()
{
    // Positions start from 0 again and run on across the sections: Home is 0, Ask 1, Recents 2,
    // the first category 3. Until apply() is through, rows it has not reached still carry
    // positions from the previous list, so code that maps rows to destinations should wait for
    // rebuilt().
    m_destinations.clear();
    QList<Section> sections;
    // The order of these calls is the order on screen, and apply() relies on it being the same at
    // each rebuild. fixedPages() repeats the order of the pages and has to be changed along with
    // it.
    addLibrarySection(sections);
    addCollectionsSection(sections);
    addTidyUpSection(sections);
    addLocationsSection(sections);
    addSavedSearchesSection(sections);
    addTagsSection(sections);
    apply(sections);
    Q_EMIT rebuilt();
}

void SidebarModel::apply(const QList<Section> &sections)
{
    // All wanted headers, to tell a section that is gone from one that merely belongs further
    // down.
    QStringList headers;
    for (const Section &section : sections)
        headers.append(section.header);
    // When a pass ends, the sections up to and including `position` are as wanted. Say Library,
    // Collections, Tidy Up are shown and Collections is no longer wanted: at position 1 it is
    // removed, and Tidy Up moves up and matches. The other way round, Tidy Up at position 1 is
    // still wanted, so it stays and Collections is inserted before it.
    for (int position = 0; position < sections.size(); ++position) {
        const Section &wanted = sections[position];
        // Sections keep their order; one that is no longer wanted goes, one
        // that is new comes in at its place.
        while (position < rowCount() && !headers.contains(item(position)->text()))
            removeRow(position);
        if (position >= rowCount() || item(position)->text() != wanted.header) {
            // The model owns the item once it is inserted. The header goes in before its rows, so
            // views hear of a new section first and of its rows afterwards.
            auto *header = new QStandardItem(wanted.header);
            header->setFlags(Qt::ItemIsEnabled);
            // A negative position is what destination() recognises as a row without a destination.
            header->setData(-1, DestinationRole);
            insertRow(position, header);
        }
        QStandardItem *section = item(position);
        // Rows are matched by position, not by what they stand for. If roots A, B, C lose A, the
        // first row is rewritten as B, the second as C, and the third is removed. A selection
        // therefore stays at its row number and has to be put right after the rebuild.
        for (int row = 0; row < wanted.rows.size(); ++row) {
            if (row < section->rowCount()) {
                applyRow(section->child(row), wanted.rows[row]);
                continue;
            }
            auto *added = new QStandardItem;
            added->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Appending comes before filling: applyRow() takes a persistent index of the item, and
            // an item outside the model has no valid one, so its icon request would be dropped.
            section->appendRow(added);
            applyRow(added, wanted.rows[row]);
        }
        if (section->rowCount() > wanted.rows.size())
            section->removeRows(int(wanted.rows.size()), section->rowCount() - int(wanted.rows.size()));
    }
    // What is left past the last wanted section has no counterpart in the description.
    if (rowCount() > sections.size())
        removeRows(int(sections.size()), rowCount() - int(sections.size()));
}

void SidebarModel::applyRow(QStandardItem *item, const Row &row)
{
    // Compares before setting, so an unchanged value causes no change signal and no repaint. An
    // invalid QVariant equals a role that was never set and clears one that was, which is how a
    // solved folder problem loses its tooltip.
    const auto set = [item](const QVariant &value, int role) {
        if (item->data(role) != value)
            item->setData(value, role);
    };
    set(row.title, Qt::DisplayRole);
    set(row.badge, BadgeRole);
    set(row.destination, DestinationRole);
    set(row.problem.isEmpty() ? QVariant() : QVariant(row.problem), ProblemRole);
    set(row.problem.isEmpty() ? QVariant() : QVariant(row.problem), Qt::ToolTipRole);
    if (item->data(IconKeyRole).toString() != row.iconKey) {
        // The key is the icon asked for; the icon itself follows.
        item->setData(row.iconKey, IconKeyRole);
        // The request holds a persistent index, not the item, because the row may be gone before
        // its turn. A row that goes from key A to B and back to A meanwhile has three requests
        // queued: the one for B is skipped, both for A are carried out with the same result.
        m_pendingIcons.append({QPersistentModelIndex(indexFromItem(item)), row.iconKey, row.icon});
        if (m_showsIcons && !m_iconTurn.isActive())
            m_iconTurn.start();
    }
}
std::optional<SidebarItem> SidebarModel::destination(const QModelIndex &index) const
{
    if (!index.isValid())
        return std::nullopt;
    const QVariant stored = index.data(DestinationRole);
    // apply() appends a row before it fills it, and the view hears of it in between. Such a row
    // has no stored value, and toInt() would turn that into 0, the first destination.
    if (!stored.isValid())
        return std::nullopt;
    const int position = stored.toInt();
    // Turns away headers, which hold -1, and positions beyond the end of the current list.
    if (position < 0 || position >= m_destinations.size())
        return std::nullopt;
    // Returns a copy, so the caller's value outlives the next rebuild, which empties the list.
    return m_destinations.at(position);
}

// Searches the rows below the headers in display order and returns the first match.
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

// Describes one row and files its destination. The returned reference lets the caller adjust the
// row, but holds only until the next row is added to the section. The icon key joins symbol, theme
// name and colour: "house" without a tint, in a theme "x" with black text, gives "house", "x" and
// "#ff000000" on three lines, so a new theme or text colour asks for a new icon.
SidebarModel::Row &SidebarModel::addRow(Section &section, const QString &title, const QString &symbol,
                                         const QColor &tint, const SidebarItem &item, const QString &badge)
{
    Row row;
    row.title = title;
    // An untinted symbol takes the palette's text colour where the theme has
    // no icon for it.
    row.iconKey = symbol + QLatin1Char('\n') + QIcon::themeName() + QLatin1Char('\n')
                  + (tint.isValid() ? tint : QGuiApplication::palette().color(QPalette::Text)).name(QColor::HexArgb);
    // Captured by value: the function waits in m_pendingIcons after this Row and its section are
    // gone.
    row.icon = [symbol, tint] { return symbolIcon(symbol, tint); };
    row.badge = badge;
    // The size before the append is the position the destination gets on the next line.
    row.destination = int(m_destinations.size());
    m_destinations.append(item);
    section.rows.append(std::move(row));
    return section.rows.last();
}

QString pageTitle(SidebarItem::Kind kind)
{
    using Kind = SidebarItem::Kind;
    switch (kind) {
    case Kind::home:
        return QStringLiteral("Home");
    case Kind::ask:
        return QStringLiteral("Ask Vantrello");
    case Kind::recents:
        return QStringLiteral("Recents");
    case Kind::screenshots:
        return QStringLiteral("Screenshots");
    case Kind::sources:
        return QStringLiteral("Downloaded From");
    case Kind::autoSort:
        return QStringLiteral("Auto-Sort");
    case Kind::duplicates:
        return QStringLiteral("Duplicates");
    case Kind::cleanup:
        return QStringLiteral("Clean Up");
    case Kind::large:
        return QStringLiteral("Large Files");
    case Kind::neverOpened:
        return QStringLiteral("Never Opened");
    case Kind::storage:
        return QStringLiteral("Storage");
    // Kinds with a payload take their title from that payload. They are listed instead of covered
    // by a default, so a compiler that checks enum switches can point out a newly added kind.
    case Kind::category:
    case Kind::collection:
    case Kind::tag:
    case Kind::location:
    case Kind::saved:
        break;
    }
    return QString();
}

const QList<SidebarItem::Kind> &fixedPages()
{
    using Kind = SidebarItem::Kind;
    // Same order as the rows of addLibrarySection() and addTidyUpSection(). Built at the first
    // call and kept, so the returned reference stays valid.
    static const QList<Kind> pages = {Kind::home,       Kind::ask,      Kind::recents, Kind::screenshots,
                                      Kind::sources,    Kind::autoSort, Kind::duplicates, Kind::cleanup,
                                      Kind::large,      Kind::neverOpened, Kind::storage};
    return pages;
}

void SidebarModel::addLibrarySection(QList<Section> &sections)
{
    using Kind = SidebarItem::Kind;
    const LibrarySnapshot &snapshot = m_store.snapshot();
    // The reference points into `sections` and holds as long as nothing more is appended there;
    // each of these methods adds one section at most.
    Section &section = sections.emplaceBack(Section{QStringLiteral("Library"), {}});
    addRow(section, pageTitle(Kind::home), QStringLiteral("house"), {}, SidebarItem::of(Kind::home));
    addRow(section, pageTitle(Kind::ask), QStringLiteral("sparkles"), {}, SidebarItem::of(Kind::ask));
    addRow(section, pageTitle(Kind::recents), QStringLiteral("clock"), {}, SidebarItem::of(Kind::recents));
    // A category without files keeps its row and merely shows no badge, so these rows do not come
    // and go with the counts.
    for (FileCategory category : sidebarCategories()) {
        addRow(section, categoryTitle(category), categorySymbol(category), categoryColor(category, m_app.look()),
               SidebarItem::ofCategory(category), countBadge(snapshot.byCategory(category).size()));
    }
    addRow(section, pageTitle(Kind::screenshots), QStringLiteral("camera.viewfinder"), {},
           SidebarItem::of(Kind::screenshots), countBadge(snapshot.screenshots().size()));
}

void SidebarModel::addCollectionsSection(QList<Section> &sections)
{
    const SmartCollections &collections = m_store.collections();
    if (collections.empty())
        return;
    Section section{QStringLiteral("Collections"), {}};
    // allSmartCollections() sets the order of the rows, whatever order the container has. Unlike a
    // category, a collection without items gets no row.
    for (SmartCollection collection : allSmartCollections()) {
        const auto entry = collections.find(collection);
        if (entry == collections.end() || entry->second.isEmpty())
            continue;
        addRow(section, collectionTitle(collection), collectionSymbol(collection),
               collectionTint(collection, m_app.look()), SidebarItem::ofCollection(collection),
               countBadge(entry->second.size()));
    }
    sections.append(std::move(section));
}

void SidebarModel::addTidyUpSection(QList<Section> &sections)
{
    using Kind = SidebarItem::Kind;
    Section &section = sections.emplaceBack(Section{QStringLiteral("Tidy Up"), {}});
    addRow(section, pageTitle(Kind::sources), QStringLiteral("arrow.down.circle"), {},
           SidebarItem::of(Kind::sources));
    addRow(section, pageTitle(Kind::autoSort), QStringLiteral("arrow.triangle.branch"), {},
           SidebarItem::of(Kind::autoSort), m_sorter.autoEnabled() ? QStringLiteral("On") : QString());
    addRow(section, pageTitle(Kind::duplicates), QStringLiteral("square.on.square"), {},
           SidebarItem::of(Kind::duplicates));
    // This badge is a size, not a count, and is left out when there is nothing to reclaim.
    const qint64 reclaimable = m_store.reclaimableBytes();
    addRow(section, pageTitle(Kind::cleanup), QStringLiteral("sparkles"), {}, SidebarItem::of(Kind::cleanup),
           reclaimable > 0 ? formatByteCount(reclaimable) : QString());
    addRow(section, pageTitle(Kind::large), QStringLiteral("externaldrive"), {}, SidebarItem::of(Kind::large));
    addRow(section, pageTitle(Kind::neverOpened), QStringLiteral("eye.slash"), {},
           SidebarItem::of(Kind::neverOpened));
    addRow(section, pageTitle(Kind::storage), QStringLiteral("chart.pie"), {}, SidebarItem::of(Kind::storage));
}

void SidebarModel::addLocationsSection(QList<Section> &sections)
{
    Section &section = sections.emplaceBack(Section{QStringLiteral("Locations"), {}});
    for (const QString &root : m_store.roots()) {
        // Counts, problems and the destination all go by this key, while title and symbol are made
        // from the root as it is stored.
        const QString key = rootKey(root);
        const int count = m_store.rootCounts().value(key, 0);
        const auto problem = m_store.problems().constFind(key);
        const bool hasProblem = problem != m_store.problems().cend();
        QString badge = countBadge(count);
        // A count goes before a problem: a root with 12 files and a problem shows 12, one with
        // none shows "Missing" or the like. The message is set below in both cases.
        if (badge.isEmpty() && hasProblem)
            badge = problemBadge(*problem);
        Row &row = addRow(section, folderDisplayName(root), folderSymbol(root), {}, SidebarItem::ofLocation(key), badge);
        if (hasProblem)
            row.problem = problem->message();
    }
}

void SidebarModel::addSavedSearchesSection(QList<Section> &sections)
{
    const QList<SavedSearch> &searches = m_app.savedSearches();
    if (searches.isEmpty())
        return;
    Section &section = sections.emplaceBack(Section{QStringLiteral("Saved Searches"), {}});
    // The destination is made from the whole search, from which the view's context menu later
    // reads the id.
    for (const SavedSearch &search : searches)
        addRow(section, search.name, QStringLiteral("magnifyingglass"), {}, SidebarItem::ofSaved(search));
}

void SidebarModel::addTagsSection(QList<Section> &sections)
{
    const QList<SourceGroup> &tags = m_store.snapshot().tagGroups();
    if (tags.isEmpty())
        return;
    Section &section = sections.emplaceBack(Section{QStringLiteral("Tags"), {}});
    for (const SourceGroup &group : tags) {
        // The empty symbol is a placeholder: the key and icon that addRow() makes from it are
        // replaced below, before apply() sees the row.
        Row &row = addRow(section, group.name, QString(), {}, SidebarItem::ofTag(group.name),
                          countBadge(group.items.size()));
        const QColor color = tagColor(group.name);
        // Leaves out the theme name, since the dot depends on the colour alone; a change of theme
        // does not draw it again.
        row.iconKey = QStringLiteral("dot\n") + color.name(QColor::HexArgb);
        row.icon = [color] { return dotIcon(color); };
    }
}
