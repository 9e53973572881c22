#pragma once

#include "Vantrello/app/shell/AppState.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QTimer>

#include <functional>

#include <optional>

class AutoSorter;
class LibraryStore;

// The sidebar's rows: one top-level item per section (its header, not
// selectable) with the destination rows below it. When anything it shows
// changes, the rows are worked out again (a few dozen) and the model is
// changed in place: only a title, badge, icon or problem that differs is
// set, and only sections and rows that appear or go are inserted or
// removed, so a new snapshot (a badge's count) costs a few setData calls and
// the view keeps its layout, selection and scroll position; `rebuilt`
// follows.
//
// Icons come later: a tinted symbol is drawn at several sizes the first time
// it is asked for (tens of milliseconds for the whole sidebar), so rows get
// their icons only after showIcons(), which the view calls once it has first
// painted, and then a few per turn of the event loop. Main thread; the store,
// the state and the sorter must outlive it.
class SidebarModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Role {
        // The trailing badge text; empty for none.
        BadgeRole = Qt::UserRole + 1,
        // The explanation of a root's folder problem; empty for none.
        ProblemRole,
        // Index into the destinations (-1 for a section header).
        DestinationRole,
        // What the row's icon shows (symbol and tint), so that an unchanged
        // icon is not made and set again.
        IconKeyRole,
    };

    SidebarModel(LibraryStore &store, AppState &app, AutoSorter &sorter, QObject *parent = nullptr);

    void rebuild();
    // Starts giving rows their icons, a few per turn of the event loop;
    // later changes of an icon follow the same way.
    void showIcons();

    // The destination of a row; absent for a header or an invalid index.
    std::optional<SidebarItem> destination(const QModelIndex &index) const;
    // The row of a destination; invalid when no row shows it.
    QModelIndex indexOf(const SidebarItem &item) const;

Q_SIGNALS:
    // After every rebuild(), whether or not anything changed.
    void rebuilt();

private:
    struct Row;
    struct Section;

    Row &addRow(Section &section, const QString &title, const QString &symbol, const QColor &tint,
                const SidebarItem &item, const QString &badge = QString());
    void addLibrarySection(QList<Section> &sections);
    void addCollectionsSection(QList<Section> &sections);
    void addTidyUpSection(QList<Section> &sections);
    void addLocationsSection(QList<Section> &sections);
    void addSavedSearchesSection(QList<Section> &sections);
    void addTagsSection(QList<Section> &sections);
    // Makes the model show `sections`, changing only what differs.
    void apply(const QList<Section> &sections);
    void applyRow(QStandardItem *item, const Row &row);
    void makeSomeIcons();

    struct PendingIcon
    {
        QPersistentModelIndex index;
        QString key;
        std::function<QIcon()> make;
    };

    LibraryStore &m_store;
    AppState &m_app;
    AutoSorter &m_sorter;
    QList<SidebarItem> m_destinations;
    bool m_showsIcons = false;
    QList<PendingIcon> m_pendingIcons;
    QTimer m_iconTurn;
};

// The title of a page that has no payload (home, recents, duplicates, …) as
// the sidebar and the Go menu show it; empty for the kinds with a payload.
QString pageTitle(SidebarItem::Kind kind);
// Those pages in the sidebar's order.
const QList<SidebarItem::Kind> &fixedPages();
