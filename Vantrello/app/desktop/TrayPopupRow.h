#pragma once

#include "Vantrello/library/FileItem.h"

#include <QDateTime>
#include <QPoint>
#include <QWidget>

#include <functional>

class QToolButton;

// MenuBarRow: one download of the tray popup: its picture, its title and
// detail line, and while the pointer is over it a reveal button and a faint
// fill. A click opens the file; a drag offers it to other programs as a
// file URL (text/uri-list). Main thread only.
class TrayPopupRow : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const QString &path)> open;
        std::function<void(const QString &path)> reveal;
    };

    // The title (an application's name without its ".app") and the detail
    // line: the source name when the file has one, the added date (else the
    // modification date) relative to `now`, and the size, joined by " · ".
    static QString title(const FileItem &item);
    static QString detailLine(const FileItem &item, const QDateTime &now);

    TrayPopupRow(const FileItem &item, Actions actions, QWidget *parent = nullptr);

    bool hovering() const { return m_hovering; }
    QToolButton *revealButton() const { return m_reveal; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovering(bool hovering);

    FileItem m_item;
    Actions m_actions;
    QToolButton *m_reveal = nullptr;
    bool m_hovering = false;
    std::optional<QPoint> m_pressAt;
};
