/*
 * Serves a list of file records to Qt's views, one row for each record up to a limit. setRecords
 * swaps the list in a model reset; setShownCount then moves the limit by adding or removing rows
 * at the end. rowCount and data go by m_shown, not by the length of the list. position searches
 * all the records, also those past the limit, so a caller has to compare its answer with
 * shownCount() before making an index of it.
 */
#include "Vantrello/app/library/FileCollectionModel.h"

#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Format.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPainter>
#include <QPalette>

namespace {

// The table asks for a picture this large and shows it at 22 × 22.
constexpr int kNameThumbnailSize = 40;

// The picture in a square of its own, framed by a faint line: every name
// then starts at the same place whatever the picture's shape (or with none
// yet), and a white page still shows as a page.
QIcon nameSlot(const std::optional<QImage> &image)
{
    QPixmap slot(kNameThumbnailSize, kNameThumbnailSize);
    // A new pixmap starts with undefined content, which would show around the picture or in an
    // empty slot.
    slot.fill(Qt::transparent);
    if (image && !image->isNull()) {
        // Leaves 2 free on each side: a picture of 200 × 100 becomes 36 × 18 and is drawn at (2,
        // 11). A picture smaller than 36 is scaled up.
        QSizeF fitted = image->size();
        fitted.scale(kNameThumbnailSize - 4, kNameThumbnailSize - 4, Qt::KeepAspectRatio);
        const QRectF target(QPointF((kNameThumbnailSize - fitted.width()) / 2, (kNameThumbnailSize - fitted.height()) / 2),
                            fitted);
        QPainter painter(&slot);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *image);
        QColor line = QApplication::palette().color(QPalette::Text);
        line.setAlphaF(0.3f);
        painter.setPen(QPen(line, 2));
        // The pen is 2 wide and lies half on each side of its path, so moving the edges in by 1
        // keeps the line within the picture.
        painter.drawRect(target.adjusted(1, 1, -1, -1));
    }
    return QIcon(slot);
}

} // namespace

void FileCollectionModel::setRecords(const QList<FileItem> &records, int shown)
{
    // Records and count change together inside the reset, so that no view asks for rows of the new
    // list by the old count.
    beginResetModel();
    m_records = records;
    // position refills the map only when it is empty; entries left from the old list would give
    // wrong rows.
    m_positions.clear();
    // With 250 records, 400 becomes 250 and -1 becomes 0. This keeps m_shown within the list,
    // which data relies on.
    m_shown = int(std::clamp<qsizetype>(shown, 0, records.size()));
    endResetModel();
}

void FileCollectionModel::setShownCount(int count)
{
    const int shown = int(std::clamp<qsizetype>(count, 0, m_records.size()));
    if (shown > m_shown) {
        // Qt counts both ends in: going from 100 to 250 adds rows 100 to 249. m_shown has to
        // change between begin and end, since views read rowCount again when told of the new rows.
        // An equal count sends no signal.
        beginInsertRows(QModelIndex(), m_shown, shown - 1);
        m_shown = shown;
        endInsertRows();
    } else if (shown < m_shown) {
        // Going from 250 to 100 removes rows 100 to 249. Their records stay in m_records, so a
        // later call can show them again.
        beginRemoveRows(QModelIndex(), shown, m_shown - 1);
        m_shown = shown;
        endRemoveRows();
    }
}

// Const for its callers, yet the first call fills the mutable map with a pass over all the
// records; later calls are a hash lookup.
std::optional<int> FileCollectionModel::position(const QString &path) const
{
    // Built on the first question (a Shift-click), not with every new list:
    // most lists are shown and left without one.
    if (m_positions.isEmpty() && !m_records.isEmpty()) {
        m_positions.reserve(m_records.size());
        // insert replaces the value of a key it already holds, which is why the later of two equal
        // paths wins.
        for (int i = 0; i < m_records.size(); ++i)
            m_positions.insert(m_records.at(i).path(), i);
    }
    const auto found = m_positions.constFind(path);
    if (found == m_positions.constEnd())
        return std::nullopt;
    return *found;
}

QString FileCollectionModel::displayName(const FileItem &item)
{
    const QString &name = item.name();
    // "Notes.app" becomes "Notes". The length check keeps a file named just ".app" from showing an
    // empty name.
    if (item.ext() == QLatin1String("app") && name.size() > 4)
        return name.chopped(4);
    return name;
}

// A valid parent is a cell, and cells of a table have no children.
int FileCollectionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int FileCollectionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileCollectionModel::data(const QModelIndex &index, int role) const
{
    // Records past the limit exist but are no rows. As m_shown never exceeds the list, this check
    // also keeps at() in range.
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    const FileItem &item = m_records.at(index.row());
    switch (role) {
    case PathRole:
        return item.path();
    case Qt::ToolTipRole:
        return item.path();
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return displayName(item);
        case KindColumn:
            return item.typeDescription();
        case SizeColumn:
            return formatByteCount(item.size());
        case ModifiedColumn:
            return formatDetailDate(item.modified());
        case FromColumn:
            return item.sourceName().value_or(QStringLiteral("—"));
        }
        return {};
    case Qt::DecorationRole:
        // The model sends no dataChanged when a picture arrives later. FileCollectionView repaints
        // its viewport on ThumbnailLoader::loaded, and the view then asks here again.
        if (index.column() == NameColumn)
            return nameSlot(ThumbnailLoader::shared().image(item.path(), kNameThumbnailSize));
        return {};
    // Made from the current palette on each request, so no stored colour can go stale when the
    // palette changes.
    case Qt::ForegroundRole:
        if (index.column() == KindColumn || index.column() == ModifiedColumn || index.column() == FromColumn)
            return QBrush(secondaryText(QApplication::palette()));
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    return {};
}

QVariant FileCollectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case KindColumn:
        return QStringLiteral("Kind");
    case SizeColumn:
        return QStringLiteral("Size");
    case ModifiedColumn:
        return QStringLiteral("Modified");
    case FromColumn:
        return QStringLiteral("From");
    }
    return {};
}

Qt::ItemFlags FileCollectionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable the views open no editor on a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}
