#pragma once

#include <QWidget>

class AppState;
class LibraryStore;
class QLabel;
class QVBoxLayout;

// The home page's card of what clean-up could free: "Clean Up", the total
// the store could reclaim, a sentence, one row for each of the first three
// clean-up cards (symbol, title, their files' size) and "Review
// suggestions", which opens the clean-up page. Shown also when nothing can
// be freed. It follows the store's clean-up cards by itself, changing its
// rows in place. Main thread; the store and the state must outlive it.
class CleanupTeaser : public QWidget
{
    Q_OBJECT

public:
    CleanupTeaser(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    LibraryStore &m_store;
    QLabel *m_total = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_rowsBox = nullptr;
};
