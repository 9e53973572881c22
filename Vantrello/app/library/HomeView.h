#pragma once

#include "Vantrello/app/shell/AppState.h"

#include "Vantrello/library/LibrarySnapshot.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class LibraryStore;
class QGridLayout;
class QBoxLayout;
class QLabel;
class QScrollArea;

// The overview page: a greeting with a summary of the library, a tile per
// file category, where the space goes (a donut and its legend) beside what
// clean-up could free, rows of the latest downloads, recently changed files
// and screenshots, and example searches. Each part follows the values it
// shows and changes in place: a new snapshot updates the header and the
// tiles' figures, and gives the rows' tiles their new files in place.
// Its controls only change AppState::sidebar and AppState::query. Main
// thread; the store and the state must outlive the page.
class HomeView : public QWidget
{
    Q_OBJECT
public:
    HomeView(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    // "Good morning" (5–11), "Good afternoon" (12–16), else "Good evening".
    static QString greeting(int hour);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader(QWidget *parent);
    void updateHeader();
    void updateTiles();
    void layoutTiles();
    void updateStorageCard();
    void updateRows();
    int tileColumns() const;

    LibraryStore &m_store;
    AppState &m_app;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_summary = nullptr;
    QWidget *m_tileGrid = nullptr;
    QGridLayout *m_tileLayout = nullptr;
    QList<QWidget *> m_tiles; // one per category of the grid, in order
    int m_columns = 0;
    QBoxLayout *m_cards = nullptr;
    QWidget *m_storageCard = nullptr;
    QList<CategoryStat> m_storageStats;
    Look m_storageLook = Look::playful;
    QList<QWidget *> m_rows; // latest downloads, recently changed, screenshots
};
