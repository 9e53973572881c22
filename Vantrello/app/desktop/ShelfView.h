#pragma once

#include <QFrame>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class LibraryStore;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ShelfItemRow;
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
// files (or inviting a drop); and, when the library has recent downloads,
// "LATEST DOWNLOADS" with up to four of them. Follows the shelf and the
// library's snapshot: however many changes the shelf reports in one go, its
// rows are brought up to date in one pass from the next turn of the event
// loop on (new rows are made a slice of time per turn), and a row stays the
// same widget for as long as its file is on the shelf.
// Dragging the background moves the window it is in. Main thread.
class ShelfView : public QWidget
{
    Q_OBJECT

public:
    ShelfView(ShelfStore &shelf, LibraryStore &store, std::function<void()> onClose, QWidget *parent = nullptr);

    // The rows shown for the shelf's entries, in shelf order.
    QList<ShelfItemRow *> rows() const;

Q_SIGNALS:
    // After the rows were brought up to date with the shelf (all of them).
    void rowsUpdated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeRow(ShelfItemRow *row, int position) const;
    void showShelf();
    void scheduleRows();
    void showRows();
    void showDownloads();

    ShelfStore &m_shelf;
    LibraryStore &m_store;
    std::function<void()> m_onClose;
    QLabel *m_count = nullptr;
    QToolButton *m_clear = nullptr;
    ShelfDropArea *m_dropArea = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_rows = nullptr;
    QLabel *m_emptySymbol = nullptr;
    QWidget *m_downloads = nullptr;
    QWidget *m_downloadTiles = nullptr;
    QHash<QString, ShelfItemRow *> m_rowFor;
    QList<ShelfItemRow *> m_order; // the rows placed, top to bottom
    int m_rowHeight = 0;
    bool m_rowsPending = false;
    std::optional<QPoint> m_moveOffset;
};
