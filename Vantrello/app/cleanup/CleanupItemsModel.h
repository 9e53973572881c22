#pragma once

#include "Vantrello/library/FileItem.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>

// The files of one clean-up card as a table: Name (thumbnail and name, an
// application without its ".app"), Folder (the parent folder's name), Size,
// Last touched (relative to when the cell is drawn). Main thread.
class CleanupItemsModel : public QAbstractTableModel
{
public:
    enum Column { name, folder, size, lastTouched, columnCount_ };

    explicit CleanupItemsModel(QList<FileItem> items, QObject *parent = nullptr);

    const FileItem &item(int row) const { return m_items[row]; }

    // The date "Last touched" shows: the last use of an application, else
    // the last access, else the later of added and modified.
    static QDateTime lastTouchedDate(const FileItem &item);
    static QString shownName(const FileItem &item);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<FileItem> m_items;
};
