#pragma once

#include "Vantrello/cleanup/CleanupCards.h"

#include <QDialog>
#include <QPointer>

class AppState;
class CleanupItemsModel;
class LibraryStore;
class QMessageBox;
class QPushButton;
class QTableView;

// The review of one clean-up card, 760 × 540: the card's symbol, title and
// "{n} items · {size}", a table of its files (Name, Folder, Size, Last
// touched; several rows selectable; the file actions on a right click; a
// double click or Return previews), then Cancel, "Trash Selected ({n})" and
// "Trash All" (confirmed). It keeps the card as it was when it opened, and
// closes after either move whether or not every file went. Main thread.
class CleanupReviewSheet : public QDialog
{
    Q_OBJECT

public:
    CleanupReviewSheet(const CleanupCard &card, LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QPushButton *trashSelectedButton() const { return m_trashSelected; }
    QPushButton *trashAllButton() const { return m_trashAll; }
    QMessageBox *confirmation() const;
    QStringList selectedPaths() const;

private:
    void showSelection();
    void trashSelected();
    void confirmAll();
    void trashAll();
    void preview(const QStringList &paths);
    void showMenu(const QPoint &at);

    CleanupCard m_card;
    LibraryStore &m_store;
    AppState &m_app;
    CleanupItemsModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_trashSelected = nullptr;
    QPushButton *m_trashAll = nullptr;
    QPointer<QMessageBox> m_confirmation;
};
