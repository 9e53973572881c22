/*
 * Serves a flat, read-only list of file records to a view, replacing them all in one reset and
 * answering each role from the record at the asked row.
 */
#include "Vantrello/app/FileItemListModel.h"

#include "Vantrello/platform/Format.h"

#include <QTextDocument>

void FileItemListModel::setItems(const QList<FileItem> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

int FileItemListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this list, and rows have no children; only the root reports the
    // records.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant FileItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const FileItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.name();
    case Qt::ToolTipRole:
        // Tool tips would take markup for rich text; a path never is.
        return Qt::convertFromPlainText(abbreviateHome(item.path()), Qt::WhiteSpaceNoWrap);
    case PathRole:
        return item.path();
    default:
        return QVariant();
    }
}
