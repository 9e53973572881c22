#pragma once

#include "Vantrello/search/PassageRetrieval.h"

#include <QPoint>
#include <QWidget>

class AppState;
class LibraryStore;

// One numbered source of an answer: badge, thumbnail, the file's name, its
// folder and recency, and the excerpt (at most three whole lines, those
// around the first of `words`, the question's words, that it holds). A click selects
// the file alone and shows the inspector; a double click also opens it; the
// row drags out as the file; its context menu is the file actions menu.
// From the keyboard it is a Tab stop with a focus ring: Space selects,
// Return opens, the Menu key opens the menu.
// Main thread; the store and the state must outlive the row.
class SourceRow : public QWidget
{
    Q_OBJECT

public:
    SourceRow(int index, const RetrievedPassage &passage, const QStringList &words, LibraryStore &store,
              AppState &app, QWidget *parent = nullptr);

    int index() const { return m_index; }
    const RetrievedPassage &passage() const { return m_passage; }
    bool hovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void select();

    int m_index = 0;
    RetrievedPassage m_passage;
    LibraryStore &m_store;
    AppState &m_app;
    bool m_hovering = false;
    QPoint m_pressedAt;
};
