#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QFrame>
#include <QMenu>
#include <QPointer>

#include <functional>

// The card of one subfolder in the folder browser: its icon, name and
// "N files · size". A click opens it in the browser (`open`, given by the
// page), and so do Return, Enter and Space when it has the focus: Tab
// reaches every card, which then shows a focus ring. A drag offers the
// folder's URL; the context menu offers Open, Open in Finder, Show in
// Finder and Copy Path.
//
// The page rebuilds its cards after every scan, also while a card's menu is
// open: the menu lives on the heap without a parent, deletes itself when it
// closes and closes when `page` goes away; "Open" goes to the page only
// while it exists, and the file-manager actions only while the folder is
// still there. Main thread.
class FolderChip : public QFrame
{
    Q_OBJECT
public:
    using Opener = std::function<void(const QString &path)>;

    FolderChip(const FolderInfo &folder, QWidget *page, Opener open, QWidget *parent = nullptr);

    const FolderInfo &folder() const { return m_folder; }
    // The menu of the card, opened at `globalPos`; it returns at once.
    QPointer<QMenu> showMenu(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void openFolder();

    FolderInfo m_folder;
    QPointer<QWidget> m_page;
    Opener m_open;
    bool m_hovering = false;
    QPoint m_pressPos;
    bool m_dragged = false;
};
