#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QFrame>

// The card of one subfolder in the folder browser: its icon, name and
// "N files · size". A click opens it in the browser (opened); a drag offers
// the folder's URL; the context menu offers Open, Open in Finder, Show in
// Finder and Copy Path. Main thread.
class FolderCard : public QFrame
{
    Q_OBJECT
public:
    explicit FolderCard(const FolderInfo &folder, QWidget *parent = nullptr);

    const FolderInfo &folder() const { return m_folder; }

Q_SIGNALS:
    void opened(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    FolderInfo m_folder;
    bool m_hovering = false;
    QPoint m_pressPos;
    bool m_dragged = false;
};
