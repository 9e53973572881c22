#pragma once

#include "Vantrello/library/FileItem.h"

#include <QWidget>

#include <functional>

class AppState;
class LibraryStore;

// One file as a tile outside a collection view (rows of recent files and the
// like), painted like the grid's tiles in the current look. A row whose
// files change gives its tiles their new files (setItem) rather than making
// new ones. A click selects
// the file alone (Ctrl toggles it; Shift means nothing here), a double-click
// opens it; either way the file becomes the anchor. Drags out as a file URL;
// right-click offers the file actions (TileContextMenu: for the whole
// selection when the file belongs to it). Main thread; the store and the
// state must outlive it.
class FileTile : public QWidget
{
    Q_OBJECT

public:
    using Opener = std::function<void(const QString &path)>;

    FileTile(const FileItem &item, int size, LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    const FileItem &item() const { return m_item; }
    // Shows another file (or the same file changed); nothing when equal.
    void setItem(const FileItem &item);
    // Opens a file on double-click; the desktop's opener by default.
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    FileItem m_item;
    int m_size;
    LibraryStore &m_store;
    AppState &m_app;
    Opener m_opener;
    QString m_thumbnailKey;
    QImage m_thumbnail;
    QPoint m_pressPos;
    bool m_hovering = false;
};
