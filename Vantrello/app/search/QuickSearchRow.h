#pragma once

#include "Vantrello/library/FileItem.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class ThumbnailView;

// One file of the quick-search list: its thumbnail, its name and a line of
// details (folder, source, size, how long ago), drawn on the accent colour
// when highlighted. The whole row takes clicks; it does not take the
// keyboard focus, which stays in the search field. A row can be dragged out
// of the panel, carrying the file. Main thread.
class QuickSearchRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int thumbnailSize = 36;
    // Padding 6 above and below the thumbnail.
    static constexpr int rowHeight = thumbnailSize + 12;

    // `now` is the moment the detail line's "… ago" is reckoned from.
    QuickSearchRow(const FileItem &item, bool highlighted, const QDateTime &now, QWidget *parent = nullptr);

    // The name shown: an application without its ".app", any other file
    // with its full name.
    static QString displayName(const FileItem &item);
    // The parts present among the holding folder's name, "from " + source,
    // the size and the recency relative to `now`, joined by " · ".
    static QString detailLine(const FileItem &item, const QDateTime &now);

    const FileItem &item() const { return m_item; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // The texts as set, before any eliding to the row's width.
    QString nameText() const { return m_name; }
    QString detailText() const { return m_detail; }

Q_SIGNALS:
    // A press of the left button, with the modifier keys of that press.
    void pressed(Qt::KeyboardModifiers modifiers);
    // A double click of the left button, with the modifier keys of the click.
    void doubleClicked(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void applyColours();
    void elideTexts();

    FileItem m_item;
    bool m_highlighted = false;
    QString m_name;
    QString m_detail;
    ThumbnailView *m_thumbnail = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_detailLabel = nullptr;
    QPoint m_pressPosition;
    bool m_dragArmed = false;
};
