#pragma once

#include "Vantrello/library/FileItem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <optional>

// The records of a file collection, in display order, as a table of five
// columns (Name, Kind, Size, Modified, From). Only the first shownCount()
// records are rows: the views page through long lists instead of laying out
// hundreds of thousands of rows. The records are shared, never copied.
// Dragging rows gives their files as text/uri-list. Main thread.
class FileCollectionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, KindColumn, SizeColumn, ModifiedColumn, FromColumn, ColumnCount };
    enum Role { PathRole = Qt::UserRole + 1 };

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the records (one model reset) and shows the first `shown`.
    void setRecords(const QList<FileItem> &records, int shown);
    // Shows the first `count` records (clamped), adding or removing rows.
    void setShownCount(int count);

    const QList<FileItem> &records() const { return m_records; }
    int shownCount() const { return m_shown; }
    const FileItem &record(int row) const { return m_records.at(row); }
    // The position of a path among the records; of a path listed twice, the
    // later position.
    std::optional<int> position(const QString &path) const;

    // The name a file shows: an application bundle without its extension.
    static QString displayName(const FileItem &item);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<FileItem> m_records;
    mutable QHash<QString, int> m_positions; // path -> position, made on first use
    int m_shown = 0;
};
