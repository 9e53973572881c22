/*
 * Serves a list of files that is fixed at construction, so a row number stays a valid index into
 * it for the model's whole life. data() answers each cell and role straight from the file, without
 * caching. Thumbnails arrive in two steps: a cell gets a generic icon while the loader has no
 * image, and the loader's signal later makes the view ask for that cell again.
 */
#include "Vantrello/app/cleanup/CleanupItemsModel.h"

#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/library/ThumbnailCache.h"
#include "Vantrello/platform/Format.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

namespace {
constexpr int thumbnailSize = 40;
} // namespace

CleanupItemsModel::CleanupItemsModel(QList<FileItem> items, QObject *parent)
    : QAbstractTableModel(parent)
    , m_items(std::move(items))
{
    // A thumbnail made in the background repaints its row's name cell.
    connect(&ThumbnailLoader::shared(), &ThumbnailLoader::loaded, this, [this](const QString &key, const QImage &) {
        // The loader is shared, so many keys match no row here. The scan goes on after a match
        // because the same path may stand in several rows.
        for (int row = 0; row < m_items.size(); ++row) {
            if (ThumbnailCache::key(m_items[row].path(), thumbnailSize) == key) {
                const QModelIndex cell = index(row, name);
                Q_EMIT dataChanged(cell, cell, {Qt::DecorationRole});
            }
        }
    });
}

// The order of the sources decides, not the latest date: a file accessed on 3 May and modified on
// 5 May shows 3 May when it has no last use.
QDateTime CleanupItemsModel::lastTouchedDate(const FileItem &item)
{
    if (const std::optional<QDateTime> used = item.lastUsed())
        return *used;
    if (const std::optional<QDateTime> accessed = item.accessed())
        return *accessed;
    return recencyDate(item);
}

QString CleanupItemsModel::shownName(const FileItem &item)
{
    // Both tests must hold before four characters are cut: "Notes.app" becomes "Notes", while a
    // name without the suffix stays whole.
    if (item.ext() == QLatin1String("app") && item.name().endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        return item.name().chopped(4);
    return item.name();
}

int CleanupItemsModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent must give 0.
    return parent.isValid() ? 0 : int(m_items.size());
}

int CleanupItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant CleanupItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const FileItem &file = m_items[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case name:
            return shownName(file);
        case folder:
            // The inner path() drops the file name and the outer fileName() keeps the last part:
            // "/data/Downloads/a.zip" gives "Downloads", and a file directly under "/" gives an
            // empty text.
            return QFileInfo(QFileInfo(file.path()).path()).fileName();
        case size:
            return formatByteCount(file.size());
        case lastTouched:
            return formatRelativeDate(lastTouchedDate(file), QDateTime::currentDateTime());
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == name) {
        // The size must be the one used for the key in the constructor, or the loader's signal
        // would match no row.
        if (std::optional<QImage> image = ThumbnailLoader::shared().image(file.path(), thumbnailSize))
            return QIcon(QPixmap::fromImage(*image));
        static const QFileIconProvider icons;
        return icons.icon(QFileIconProvider::File);
    }
    if (role == Qt::ForegroundRole && (index.column() == folder || index.column() == lastTouched))
        return QBrush(secondaryText(QPalette()));
    if (role == Qt::TextAlignmentRole && index.column() == size)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Given for every column, since the cells show only the file's name and its parent folder's.
    if (role == Qt::ToolTipRole)
        return file.path();
    return {};
}

QVariant CleanupItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case name:
        return QStringLiteral("Name");
    case folder:
        return QStringLiteral("Folder");
    case size:
        return QStringLiteral("Size");
    case lastTouched:
        return QStringLiteral("Last touched");
    default:
        return {};
    }
}
