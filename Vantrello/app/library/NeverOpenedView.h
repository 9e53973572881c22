#pragma once

#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppState;
class FileBrowser;
class LibraryStore;
class QStackedWidget;

// The page of files in Downloads and on the Desktop that were never opened.
// The list is worked out in the background (it asks the recently-used list
// about each candidate) when the page is made and again after every scan
// (each new LibraryStore::lastScan); until the first result it shows a
// progress text, afterwards the file page (FileBrowser: "Never Opened", its
// subtitle, the files as a grid or table with selection and Quick Look, no
// action), where a newer result replaces the list in place. A result older
// than the last request is dropped. Main thread; the store and the state
// must outlive it.
class NeverOpenedView : public QWidget
{
    Q_OBJECT

public:
    NeverOpenedView(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    // Absent until the first result has arrived.
    const std::optional<QList<FileItem>> &items() const { return m_items; }
    // Null until the first result has arrived.
    FileBrowser *browser() const { return m_browser; }

Q_SIGNALS:
    void itemsChanged();

private:
    void recompute();
    void setItems(const QList<FileItem> &items);

    LibraryStore &m_store;
    AppState &m_app;
    std::optional<QList<FileItem>> m_items;
    quint64 m_request = 0;
    QStackedWidget *m_stack = nullptr;
    FileBrowser *m_browser = nullptr;
};
