#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// One parked file of the shelf: its thumbnail, its name (elided in the
// middle) and its folder ("~" for the home folder, elided at the head).
// While the pointer is over the row a remove button shows. A double click
// opens the file; dragging the row carries the file out as text/uri-list;
// the context menu offers "Open", "Show in Finder" and "Remove from Shelf".
// The file itself is never moved, changed or deleted. Main thread.
class ShelfItemRow : public QWidget
{
    Q_OBJECT

public:
    ShelfItemRow(const QString &path, std::function<void()> onRemove, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    bool hovering() const { return m_hovering; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setHovering(bool hovering);

    QString m_path;
    std::function<void()> m_onRemove;
    QToolButton *m_remove = nullptr;
    bool m_hovering = false;
    bool m_dragArmed = false;
    QPoint m_pressPosition;
};

// The parent folder of `path` as the shelf shows it: every occurrence of
// the home folder's path replaced by "~".
QString shelfParentText(const QString &path, const QString &home);

// Starts dragging `path` out of `source` as a file (text/uri-list).
void dragFileOut(QWidget *source, const QString &path);
