#pragma once

#include "Vantrello/app/AppState.h"

#include <QStringList>
#include <QWidget>

class LibraryStore;
class QScrollArea;

// The overview page: a greeting with a summary of the library, a tile per
// file category, where the space goes (a donut and its legend) beside what
// clean-up could free, rows of the latest downloads, recently changed files
// and screenshots, and example searches. Built again from the store and the
// state whenever a value it shows changes; its controls only change
// AppState::sidebar and AppState::query. Main thread; the store and the
// state must outlive the page.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    HomePage(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    // "Good morning" (5–11), "Good afternoon" (12–16), else "Good evening".
    static QString greeting(int hour);
    static const QStringList &searchExamples();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildTiles(QWidget *parent);
    QWidget *buildStorageCard(QWidget *parent);
    QWidget *buildCleanupTeaser(QWidget *parent);
    QWidget *buildShelfRow(const QString &title, const QString &symbol, const QList<FileItem> &items,
                           SidebarItem::Kind destination, QWidget *parent);
    QWidget *buildSearchTips(QWidget *parent);
    int tileColumns() const;

    LibraryStore &m_store;
    AppState &m_app;
    QScrollArea *m_scroll = nullptr;
    int m_columns = 0;
};
