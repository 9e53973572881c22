/*
 * Supplies a list view with the first moves of a sorting plan and paints each row by hand. setPlan
 * keeps a bounded copy of the plan, data answers role requests from it, and the delegate turns
 * those answers into picture, name, arrow and destination. Pictures come from a shared loader: one
 * that is not ready leaves its place empty, and the loader's signal later has the rows drawn
 * again.
 */
#include "Vantrello/app/fileops/SortPreviewModel.h"

#include "Vantrello/app/fileops/SortDestination.h"
#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Symbols.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kThumbnailRequest = 64;
constexpr int kThumbnailSide = 30;
constexpr int kSpacing = 10;
constexpr int kDestinationWidth = 260;
constexpr int kArrowSide = 14;

} // namespace

SortPreviewModel::SortPreviewModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Any loaded picture refreshes the decoration of all rows, without looking up which row it
    // belongs to. With no rows there is no valid index range to announce, hence the check.
    connect(&ThumbnailLoader::shared(), &ThumbnailLoader::loaded, this, [this] {
        if (!m_moves.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_moves.size()) - 1), {Qt::DecorationRole});
    });
}

void SortPreviewModel::setPlan(const QList<AutoSorter::PlannedMove> &plan)
{
    QList<AutoSorter::PlannedMove> shown = plan.mid(0, kShownMoves);
    // The page hands over its plan whenever anything on it changes; the rows
    // are only laid out and drawn again when what they show changed.
    const auto sameRow = [](const AutoSorter::PlannedMove &a, const AutoSorter::PlannedMove &b) {
        return a.item.path() == b.item.path() && a.rule.destination == b.rule.destination;
    };
    // With both ends given, lists of different lengths compare as unequal, and so does a changed
    // order.
    const bool same = std::equal(shown.cbegin(), shown.cend(), m_moves.cbegin(), m_moves.cend(), sameRow);
    if (same) {
        // The new moves are still taken over, as they may differ in parts that sameRow does not
        // compare; no signal is needed because the rows look the same.
        m_moves = std::move(shown);
        return;
    }
    beginResetModel();
    m_moves = std::move(shown);
    endResetModel();
}

int SortPreviewModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_moves.size());
}

QVariant SortPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_moves.size())
        return {};
    const AutoSorter::PlannedMove &move = m_moves.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return move.item.name();
    case Qt::ToolTipRole:
        return move.item.path();
    case DestinationRole:
        return shownDestination(move.rule.destination);
    case PathRole:
        return move.item.path();
    case Qt::DecorationRole:
        // Until the picture is made (off the main thread; the type's icon
        // when the file has none) the row shows none: the type and theme
        // look-ups of a plan's first drawing would hold up the window.
        if (std::optional<QImage> image = ThumbnailLoader::shared().image(move.item.path(), kThumbnailRequest))
            return *image;
        // An empty value becomes a null image in the delegate, which then leaves the picture's
        // place blank.
        return {};
    }
    return {};
}

void SortPreviewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight());
    const QRect row = option.rect.adjusted(4, 2, -4, -2);
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    const QRect frame(row.left(), row.center().y() - kThumbnailSide / 2, kThumbnailSide, kThumbnailSide);
    if (!image.isNull()) {
        // Fits the picture into the 30 by 30 frame with its proportions kept: 64 by 32 becomes 30
        // by 15, centred in the frame.
        const QSize fitted = image.size().scaled(frame.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), fitted);
        target.moveCenter(frame.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
    }
    QFont font = scaledFont(option.font, calloutScale);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QString destination = index.data(SortPreviewModel::DestinationRole).toString();
    // The destination takes only the width it needs, up to the limit: a text 120 wide gets 121,
    // one 400 wide gets 260 and is shortened.
    const int destinationWidth = std::min(kDestinationWidth, metrics.horizontalAdvance(destination) + 1);
    const QRect destinationRect(row.right() - destinationWidth, row.top(), destinationWidth, row.height());
    const QRect arrowRect(destinationRect.left() - kSpacing - kArrowSide, row.center().y() - kArrowSide / 2,
                          kArrowSide, kArrowSide);
    // QRect::right() is the last pixel inside, hence the + 1: a frame starting at 4 ends at 33,
    // and the name starts at 44.
    const int nameLeft = frame.right() + 1 + kSpacing;
    // In a very narrow row the arrow can lie left of the name's start; the width then stops at 0
    // and does not go negative.
    const QRect nameRect(nameLeft, row.top(), std::max(0, arrowRect.left() - kSpacing - nameLeft), row.height());
    const QColor text = option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                     : QPalette::Text);
    const QColor secondary = secondaryText(option.palette);
    painter->setPen(text);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, nameRect.width()));
    painter->drawPixmap(arrowRect, symbolIcon(QStringLiteral("arrow.right"), secondary).pixmap(kArrowSide, kArrowSide));
    painter->setPen(secondary);
    // Shortened at the start so that the last folder of the path stays visible.
    painter->drawText(destinationRect, Qt::AlignRight | Qt::AlignVCenter,
                      metrics.elidedText(destination, Qt::ElideLeft, destinationRect.width()));
    painter->restore();
}

QSize SortPreviewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QFontMetrics metrics(scaledFont(option.font, calloutScale));
    // Uses the same font as paint. With text no taller than the picture the row is 38 high, and
    // the 2 that paint trims at top and bottom leave 34 for the picture's 30.
    return QSize(400, std::max(kThumbnailSide, metrics.height()) + 4 + 4);
}
