#include "Vantrello/app/library/GridTileDelegate.h"

#include "Vantrello/app/library/FileCollectionModel.h"
#include "Vantrello/app/library/GridGeometry.h"
#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/library/RelativeDateFormatter.h"
#include "Vantrello/library/TagColor.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/app/library/TileNameLines.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

int thumbnailHeight(int size)
{
    return int(std::lround(0.78 * size));
}

void paintThumbnail(QPainter *painter, const QRectF &frame, const QImage &image, const QPalette &palette)
{
    if (image.isNull()) {
        painter->fillPath(rounded(frame, 8), withAlpha(secondaryText(palette), 0.12));
        return;
    }
    QSizeF fitted = image.deviceIndependentSize();
    fitted.scale(frame.size(), Qt::KeepAspectRatio);
    const QRectF target(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter->fillPath(rounded(target.translated(0, 1), 6), QColor(0, 0, 0, 31));
    painter->save();
    painter->setClipPath(rounded(target, 6));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
    painter->restore();
}

void paintBadge(QPainter *painter, const QRectF &area, const QString &text, const QPalette &palette)
{
    QFont font = painter->font();
    font.setPixelSize(9);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
    const QRectF capsule(area.right() - 6 - size.width(), area.top() + 6, size.width(), size.height());
    painter->fillPath(rounded(capsule, capsule.height() / 2), withAlpha(palette.color(QPalette::Window), 0.8));
    painter->save();
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::WindowText));
    painter->drawText(capsule, Qt::AlignCenter, text);
    painter->restore();
}

// The selected or hovered background, the selection's outline and the
// keyboard focus's.
void paintTileBackground(QPainter *painter, const QRectF &box, const GridTileDelegate::Tile &tile,
                         const QPalette &palette)
{
    const QColor accent = palette.color(QPalette::Highlight);
    const QPainterPath background = rounded(box, 14);
    if (tile.isSelected)
        painter->fillPath(background, withAlpha(accent, 0.25));
    else if (tile.hovering)
        painter->fillPath(background, withAlpha(palette.color(QPalette::WindowText), 0.05));
    if (tile.isSelected) {
        painter->setPen(QPen(withAlpha(accent, 0.6), 1));
        painter->drawPath(rounded(box.adjusted(0.5, 0.5, -0.5, -0.5), 14));
    }
    if (tile.hasFocus) {
        // Full strength and twice the selection's line, so that a focused
        // tile reads apart from a merely selected one in either palette.
        painter->setPen(QPen(accent, 2));
        painter->drawPath(rounded(box.adjusted(1, 1, -1, -1), 13));
    }
}

// The backdrop (the category's tint, or a neutral one in the minimal look),
// the thumbnail on it and the badge in its corner.
void paintThumbnailArea(QPainter *painter, const QRectF &area, const GridTileDelegate::Tile &tile,
                        const QImage &thumbnail, const QPalette &palette)
{
    const QColor backdrop = tile.look == Look::minimal ? withAlpha(palette.color(QPalette::WindowText), 0.045)
                                                       : withAlpha(categoryColor(tile.item.category(), tile.look), 0.1);
    painter->fillPath(rounded(area, 12), backdrop);
    paintThumbnail(painter, area.adjusted(8, 8, -8, -8), thumbnail, palette);
    if (const std::optional<QString> text = GridTileDelegate::badge(tile.item))
        paintBadge(painter, area, *text, palette);
}

// Up to three overlapping tag dots, then the name on up to two lines, centred
// together in `nameRow`; returns the bottom of the name's last line. Leaves
// the name's font set.
qreal paintNameRow(QPainter *painter, const QRectF &nameRow, const FileItem &item, const QPalette &palette)
{
    // Two whole lines fit the row: the name's font is made smaller if the
    // desktop's is too tall for them.
    QFont nameFont = painter->font();
    while (QFontMetricsF(nameFont).lineSpacing() * 2 > nameRow.height() && nameFont.pointSizeF() > 6)
        nameFont.setPointSizeF(nameFont.pointSizeF() - 0.5);
    painter->setFont(nameFont);
    const QFontMetricsF nameMetrics(nameFont);
    const QString name = FileCollectionModel::displayName(item);
    const QStringList tags = item.tags().mid(0, 3);
    const qreal dotsWidth = tags.isEmpty() ? 0 : 8 + 5 * (tags.size() - 1) + 4;
    // Whole words on at most two lines, cut in the middle with the extension
    // kept when the name is longer.
    const QStringList lines = tileNameLines(name, nameMetrics, nameRow.width() - dotsWidth);
    qreal textWidth = 0;
    for (const QString &line : lines)
        textWidth = std::max(textWidth, nameMetrics.horizontalAdvance(line));
    // The dots and the name are centred together.
    qreal x = nameRow.center().x() - (dotsWidth + textWidth) / 2;
    painter->setPen(QPen(palette.color(QPalette::Window), 1));
    for (const QString &tag : tags) {
        painter->setBrush(tagColor(tag));
        painter->drawEllipse(QRectF(x, nameRow.top() + 5, 8, 8).adjusted(0.5, 0.5, -0.5, -0.5));
        x += 5;
    }
    if (!tags.isEmpty())
        x += 3 + 4;
    painter->setPen(palette.color(QPalette::WindowText));
    painter->setBrush(Qt::NoBrush);
    qreal y = nameRow.top();
    for (const QString &line : lines) {
        painter->drawText(QRectF(x, y, textWidth, nameMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
        y += nameMetrics.lineSpacing();
    }
    return nameRow.top() + std::max<qsizetype>(lines.size(), 1) * nameMetrics.lineSpacing();
}

// Size · recency in a smaller font, right under the name's last line, so a
// one-line name leaves no gap above it (the spare room stays below).
void paintCaption(QPainter *painter, const QRectF &box, qreal nameBottom, const QFont &baseFont,
                  const FileItem &item, const QPalette &palette)
{
    QFont captionFont = baseFont;
    captionFont.setPointSizeF(std::max(6.0, captionFont.pointSizeF() - 2));
    painter->setFont(captionFont);
    painter->setPen(secondaryText(palette));
    const QRectF caption(box.x() + 6, nameBottom + 2, box.width() - 12, QFontMetricsF(captionFont).height());
    const QString captionText = formatByteCount(item.size()) + QStringLiteral(" · ")
        + relativeDateFormatter().localizedString(recencyDate(item), QDateTime::currentDateTime());
    painter->drawText(caption, Qt::AlignCenter,
                      QFontMetricsF(captionFont).elidedText(captionText, Qt::ElideRight, caption.width()));
}

} // namespace

GridTileDelegate::GridTileDelegate(AppState &app, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_app(app)
{
}

QSize GridTileDelegate::tileSize(int size)
{
    return {size + 28, thumbnailHeight(size) + 84};
}

std::optional<QString> GridTileDelegate::badge(const FileItem &item)
{
    if (item.isScreenshot())
        return QStringLiteral("Screenshot");
    return item.sourceName();
}

void GridTileDelegate::paint(QPainter *painter, const QRect &rect, const Tile &tile, const QImage &thumbnail,
                             const QPalette &palette)
{
    const int s = tile.size;
    const QSize outer = tileSize(s);
    const QRectF box(rect.x() + (rect.width() - outer.width()) / 2.0, rect.y(), outer.width(), outer.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont baseFont = painter->font();
    paintTileBackground(painter, box, tile, palette);
    // The picture framed s × round(0.78 s), 8 points inside its backdrop.
    const QRectF area(box.x() + 6, box.y() + 6, s + 16, thumbnailHeight(s) + 16);
    paintThumbnailArea(painter, area, tile, thumbnail, palette);
    const QRectF nameRow(box.center().x() - (s + 10) / 2.0, area.bottom() + 6, s + 10, 32);
    const qreal nameBottom = paintNameRow(painter, nameRow, tile.item, palette);
    paintCaption(painter, box, nameBottom, baseFont, tile.item, palette);
    painter->restore();
}

void GridTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const FileCollectionModel *>(index.model());
    if (!model)
        return;
    Tile tile;
    tile.item = model->record(index.row());
    tile.size = GridGeometry::drawnSize(m_app.tileSize());
    tile.look = m_app.look();
    tile.isSelected = m_app.selection().contains(tile.item.path());
    tile.hovering = option.state.testFlag(QStyle::State_MouseOver);
    tile.hasFocus = option.state.testFlag(QStyle::State_HasFocus);
    const QImage thumbnail = ThumbnailLoader::shared().image(tile.item.path(), tile.size).value_or(QImage());
    paint(painter, option.rect, tile, thumbnail, option.palette);
}

QSize GridTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return tileSize(GridGeometry::drawnSize(m_app.tileSize()));
}
