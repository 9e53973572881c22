#pragma once

#include "Vantrello/app/shell/SheetSlot.h"
#include "Vantrello/cleanup/CleanupCards.h"

#include <QDialog>

#include <memory>

class AppState;
class CleanupItemsModel;
class CleanupTrashCheck;
class LibraryStore;
class QLayout;
class QMessageBox;
class QPushButton;
class QTableView;

// The review of one clean-up card, 760 × 540 (resizable, and smaller on a
// small screen): the card's symbol, title and "{n} items · {size}", a table
// of its files (Name, Folder, Size, Last touched; several rows selectable;
// the file actions on a right click; a double click or Return previews and
// does nothing else), then Cancel, "Trash Selected ({n})" and "Trash All"
// (confirmed; it moves the files the sheet showed, never files that joined
// the card since). It opens with the keyboard in the table; Tab goes on to
// the buttons. Every file moved is looked at again as it moves: the file
// the sheet showed, still meeting the card's rule; whatever fails stays and
// is reported. It keeps the card as it was when it opened, and closes after
// either move whether or not every file went. Main thread.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *makeHeader();
    QLayout *makeTable();
    QLayout *makeFooter();
    void showSelection();
    void trashSelected();
    void confirmAll();
    // Hands the files to the Trash, each looked at again as it moves, and
    // closes the sheet.
    void moveToTrash(const QStringList &paths);
    void preview(const QStringList &paths);
    void showMenu(const QPoint &at);

    CleanupCard m_card;
    // The card's files as the sheet showed them.
    std::shared_ptr<const CleanupTrashCheck> m_shown;
    LibraryStore &m_store;
    AppState &m_app;
    CleanupItemsModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_trashSelected = nullptr;
    QPushButton *m_trashAll = nullptr;
    SheetSlot m_confirmation;
};
