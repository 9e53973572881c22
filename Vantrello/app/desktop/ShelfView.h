#pragma once

#include <QFrame>
#include <QWidget>

#include <functional>

class LibraryStore;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ShelfStore;

// The drop area of the shelf: takes files dropped as text/uri-list (local
// files only) and outlines itself with a dashed line while a drag is over it.
class ShelfDropArea : public QFrame
{
    Q_OBJECT

public:
    explicit ShelfDropArea(QWidget *parent = nullptr);
    bool targeted() const { return m_targeted; }

Q_SIGNALS:
    void targetedChanged(bool targeted);
    // One signal per dropped file, in the drop's order.
    void fileDropped(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setTargeted(bool targeted);
    bool m_targeted = false;
};

// The content of the shelf panel, 290 × 470: a header with the number of
// parked files, "Clear" and a hide button; the drop area listing the parked
// files (or inviting a drop); and, when the library has recent downloads,
// "LATEST DOWNLOADS" with up to four of them. Follows the shelf and the
// library's snapshot. Main thread.
class ShelfView : public QWidget
{
    Q_OBJECT

public:
    ShelfView(ShelfStore &shelf, LibraryStore &store, std::function<void()> onClose, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showShelf();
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
};
