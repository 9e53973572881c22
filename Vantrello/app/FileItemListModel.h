#pragma once

#include "Vantrello/library/FileItem.h"

#include <QAbstractListModel>
#include <QList>

// A plain list of records for simple file lists: the name as the display
// text, the home-abbreviated path as the tool tip, the path under PathRole.
// Main thread.
class FileItemListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { PathRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the records (one model reset).
    void setItems(const QList<FileItem> &items);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<FileItem> m_items;
};
