#pragma once

#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

class LibraryStore;
class QLabel;
class QLayout;
class QStackedWidget;
class QToolButton;
class ShelfStore;

// The drop area of the shelf: takes files dropped as text/uri-list (local
// files only) and outlines itself with a dashed line, above the rows it
// holds, while a drag is over it.
class ShelfDropArea : public QFrame
{
    Q_OBJECT

public:
    explicit ShelfDropArea(QWidget *parent = nullptr);
    bool targeted() const { return m_targeted; }

Q_SIGNALS:
    void targetedChanged(bool targeted);
    // The dropped files, in the drop's order, all at once.
    void filesDropped(const QStringList &paths);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setTargeted(bool targeted);
    bool m_targeted = false;
    QWidget *m_outline = nullptr;
};

// The content of the shelf panel, 290 × 470: a header with the number of
// parked files, "Clear" and a hide button; the drop area listing the parked
// files (ShelfItemsView, "shelfList") or inviting a drop; and, when the
// library has recent downloads, "LATEST DOWNLOADS" with up to four of them.
// Follows the shelf and the library's snapshot; however many files the
// shelf takes in one go, the list changes once.
// Dragging the background moves the window it is in. Main thread.
class ShelfView : public QWidget
{
    Q_OBJECT

public:
    ShelfView(ShelfStore &shelf, LibraryStore &store, std::function<void()> onClose, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QLayout *makeHeader();
    QLayout *makeDropArea();
    QWidget *makeEmptyPage();
    QWidget *makeDownloads();
    void followShelf();
    void showShelf();
    void showDownloads();

    ShelfStore &m_shelf;
    LibraryStore &m_store;
    std::function<void()> m_onClose;
    QLabel *m_count = nullptr;
    QToolButton *m_clear = nullptr;
    ShelfDropArea *m_dropArea = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_emptySymbol = nullptr;
    QWidget *m_downloads = nullptr;
    QWidget *m_downloadTiles = nullptr;
    std::optional<QPoint> m_moveOffset;
};
