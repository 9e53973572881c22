#include "Vantrello/app/desktop/ShelfItemsModel.h"

#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/platform/Format.h"

#include <QFileInfo>

#include <algorithm>

QString shelfFolderText(const QString &path)
{
    // Only the text of the path: QFileInfo reads nothing for path().
    return abbreviateHome(QFileInfo(path).path());
}

ShelfItemsModel::ShelfItemsModel(ShelfStore &shelf, QObject *parent)
    : QAbstractListModel(parent)
    , m_shelf(shelf)
    , m_paths(shelf.urls())
{
    connect(&m_shelf, &ShelfStore::urlsChanged, this, &ShelfItemsModel::follow);
}

int ShelfItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_paths.size());
}

QVariant ShelfItemsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &path = m_paths.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    case PathRole:
        return path;
    case FolderRole:
        return shelfFolderText(path);
    default:
        return {};
    }
}

void ShelfItemsModel::follow()
{
    // One linear comparison tells the store's usual changes apart: a batch
    // appended (drop, "Add to Shelf") or one entry removed. The rows change
    // in place rather than share the store's list: a list shared with the
    // store would be copied whole by the store's next add, which on a shelf
    // of tens of thousands of files takes the window milliseconds per add.
    const QStringList &urls = m_shelf.urls();
    const qsizetype before = m_paths.size();
    const qsizetype after = urls.size();
    const qsizetype common = std::min(before, after);
    const qsizetype head = std::mismatch(m_paths.cbegin(), m_paths.cbegin() + common, urls.cbegin()).first
        - m_paths.cbegin();
    if (head == before && after == before)
        return;
    if (head == before) {
        beginInsertRows({}, int(before), int(after - 1));
        m_paths.append(urls.sliced(before));
        endInsertRows();
        return;
    }
    if (after < before) {
        const qsizetype tail = std::mismatch(m_paths.crbegin(), m_paths.crbegin() + (after - head), urls.crbegin())
                                   .first
            - m_paths.crbegin();
        if (head + tail == after) {
            beginRemoveRows({}, int(head), int(before - tail - 1));
            m_paths.remove(head, before - tail - head);
            endRemoveRows();
            return;
        }
    }
    beginResetModel();
    m_paths = urls;
    endResetModel();
}
