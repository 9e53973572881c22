#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"
#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QWidget>

class AppState;
class EmptyStateView;
class FileCollectionView;
class LibraryStore;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class FolderChipFlow;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// What one folder holds according to the library: its immediate subfolders
// (each summarising every file below it, sorted by name) and its files (the
// direct ones, or in deep mode every file below; in library order).
struct FolderListing
{
    QList<FolderInfo> folders;
    QList<FileItem> files;
};

// One pass over the items; pure, safe from any thread. A subfolder is listed
// only when at least one item lies below it.
FolderListing loadFolder(const QString &path, const QList<FileItem> &items, bool deep);

// Ascending by folder name in the file manager's order; stable.
void sortFoldersByName(QList<FolderInfo> &folders);

// The page of a root folder: back button, breadcrumb, counts line,
// "Include subfolders", "Open in Finder", the root's problem banner, a row of
// subfolder cards and the folder's files. It reads no folder itself: every
// listing is derived from the library's items in the background, again for
// each change of folder, of deep mode or of the last scan (a snapshot
// installed without a scan keeps the lists). The previous lists stay until a
// new listing replaces them; a listing for an older key is dropped. Main
// thread; the store and the state must outlive the page.
class LocationView : public QWidget
{
    Q_OBJECT
public:
    struct Crumb
    {
        QString name;
        QString path;
        friend bool operator==(const Crumb &, const Crumb &) = default;
    };

    LocationView(const QString &rootPath, LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    const QString &rootPath() const { return m_rootPath; }
    // Empty until the page first comes on screen, then the root path.
    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    bool includeSubfolders() const { return m_includeSubfolders; }
    void setIncludeSubfolders(bool deep);
    const QList<FolderInfo> &folders() const { return m_folders; }
    const QList<FileItem> &files() const { return m_files; }
    bool isLoaded() const { return m_loaded; }
    QList<Crumb> breadcrumb() const;
    QString countsLine() const;
    void goBack();

Q_SIGNALS:
    // After a listing for the current key was shown.
    void listingShown();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The page's parts, top to bottom; the problem banner has a slot between
    // the header and the folder row.
    // Back, the breadcrumb over the counts line, "Include subfolders" and
    // "Open in" the file manager.
    QLayout *makeHeader();
    // The row of subfolder cards, in a scroll area of its own.
    QWidget *makeFolderBox();
    // The files: a progress bar until the first listing, then the
    // collection or, when there is nothing, the empty state.
    QWidget *makeFileArea();
    void reload();
    void apply(const FolderListing &listing);
    void updateHeader();
    void updateBanner();
    void updateFolderRow();
    // The folder row as tall as its cards, or, with every card open, at
    // most two fifths of the page.
    void fitFolderRow();
    void updateFileArea();

    LibraryStore &m_store;
    AppState &m_app;
    QString m_rootPath;
    QString m_path;
    bool m_includeSubfolders = false;
    QList<FolderInfo> m_folders;
    QList<FileItem> m_files;
    bool m_loaded = false;
    quint64 m_loadKey = 0; // the load whose result may be shown

    QToolButton *m_back = nullptr;
    QHBoxLayout *m_crumbs = nullptr;
    // What the crumbs show: a listing of the same folder keeps them, and the
    // focus one of them may have.
    QList<Crumb> m_shownCrumbs;
    QLabel *m_counts = nullptr;
    QCheckBox *m_deep = nullptr;
    QPushButton *m_openInFiles = nullptr;
    QVBoxLayout *m_bannerSlot = nullptr;
    QWidget *m_banner = nullptr;
    QWidget *m_folderBox = nullptr; // the row and the room below it
    QScrollArea *m_folderRow = nullptr;
    FolderChipFlow *m_chipFlow = nullptr;
    QStackedWidget *m_fileArea = nullptr;
    FileCollectionView *m_collection = nullptr;
    EmptyStateView *m_empty = nullptr;
};
