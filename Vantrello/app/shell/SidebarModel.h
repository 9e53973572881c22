#pragma once

#include "Vantrello/app/shell/AppState.h"

#include <QList>
#include <QStandardItemModel>

#include <optional>

class AutoSorter;
class LibraryStore;

// The sidebar's rows: one top-level item per section (its header, not
// selectable) with the destination rows below it. Rebuilt as a whole when
// anything it shows changes (a few dozen rows), between aboutToRebuild and
// rebuilt. Main thread; the store, the state and the sorter must outlive it.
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
    };

    SidebarModel(LibraryStore &store, AppState &app, AutoSorter &sorter, QObject *parent = nullptr);

    void rebuild();

    // The destination of a row; absent for a header or an invalid index.
    std::optional<SidebarItem> destination(const QModelIndex &index) const;
    // The row of a destination; invalid when no row shows it.
    QModelIndex indexOf(const SidebarItem &item) const;

Q_SIGNALS:
    void aboutToRebuild();
    void rebuilt();

private:
    QStandardItem *addSection(const QString &header);
    QStandardItem *addRow(QStandardItem *section, const QString &title, const QIcon &icon, const SidebarItem &item,
                          const QString &badge = QString());
    void addLibrarySection();
    void addCollectionsSection();
    void addTidyUpSection();
    void addLocationsSection();
    void addSavedSearchesSection();
    void addTagsSection();

    LibraryStore &m_store;
    AppState &m_app;
    AutoSorter &m_sorter;
    QList<SidebarItem> m_destinations;
};
