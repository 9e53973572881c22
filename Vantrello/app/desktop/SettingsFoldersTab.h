#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class LibraryStore;
class QListWidget;
class QToolButton;

// FolderSettings: the library's roots in the user's order, with buttons to
// add folders, remove the selected one and restore the default folders.
// Every change goes through the store, which saves the roots and rescans.
// Main thread only.
class SettingsFoldersTab : public QWidget
{
    Q_OBJECT

public:
    // `chooseFolders` shows the open dialog and gives the picked folders
    // (empty when cancelled).
    SettingsFoldersTab(LibraryStore &store, std::function<QStringList(QWidget *)> chooseFolders,
                       QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

    void addRoots();
    void removeSelectedRoot();
    void restoreDefaultRoots();

private:
    void showRoots();

    LibraryStore &m_store;
    std::function<QStringList(QWidget *)> m_chooseFolders;
    QListWidget *m_list = nullptr;
    QToolButton *m_remove = nullptr;
};
