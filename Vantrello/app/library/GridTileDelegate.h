#pragma once

#include "Vantrello/library/FileCategory.h"
#include "Vantrello/library/FileItem.h"

#include <QImage>
#include <QStyledItemDelegate>

#include <optional>

class AppState;

// Paints the tile of one file: the thumbnail on a rounded backdrop (the
// category's tint in the playful look, a faint neutral one in the minimal
// look) with its badge, the tag dots and the name, and the size and recency
// under it; the selected and hovered states on a rounded background. The
// grid of the file collection view and FileTile both paint through paint().
// Thumbnails come from ThumbnailLoader: a tile whose picture is not in
// memory shows a placeholder and asks for it. Main thread.
class GridTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Tile
    {
        FileItem item;
        int size = 140; // the thumbnail's width in points
        Look look = Look::playful;
        bool isSelected = false;
        bool hovering = false;
        bool hasFocus = false; // the keyboard's current tile in a focused grid
    };

    GridTileDelegate(AppState &app, QObject *parent = nullptr);

    // The tile's size for a thumbnail width: s + 28 wide (the backdrop and the
    // padding), round(0.78 s) + 84 high.
    static QSize tileSize(int size);
    // The badge text: "Screenshot", else the source name, else nothing.
    static std::optional<QString> badge(const FileItem &item);
    // Paints the tile centred at the top of `rect`; `thumbnail` null paints
    // the placeholder.
    static void paint(QPainter *painter, const QRect &rect, const Tile &tile, const QImage &thumbnail,
                      const QPalette &palette);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    AppState &m_app;
};
