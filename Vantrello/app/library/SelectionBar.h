#pragma once

#include <QWidget>

class AppState;
class LibraryStore;
class QLabel;

// The bar that acts on several selected files: how many and how large, then
// Shelf, Rename…, Copy Text, Copy Files, Show in Finder, Move to Trash and a
// button that deselects everything. Follows the selection and the library
// as they change. Main thread; the store and the state must outlive it.
class SelectionBar : public QWidget
{
    Q_OBJECT

public:
    SelectionBar(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    // "2 selected · 8 KB"
    QString summary() const;

private:
    QStringList paths() const;
    void refresh();

    LibraryStore &m_store;
    AppState &m_app;
    QLabel *m_label = nullptr;
};
