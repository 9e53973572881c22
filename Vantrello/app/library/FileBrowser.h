#pragma once

#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class FileCollectionView;
class LibraryStore;
class PageHeader;
class QLabel;
class QStackedWidget;

// The page of a plain set of files: a header with the title, the subtitle,
// the number of files and their total size and, when given, an action
// button; under a divider the files (FileCollectionView) or, without files,
// "Nothing here yet" (with "Files will appear as soon as the scan finds
// them." only until the first scan is done). Main thread; the store and the state must outlive it.
class FileBrowser : public QWidget
{
    Q_OBJECT

public:
    struct Action
    {
        QString text;
        std::function<void()> run;
    };

    FileBrowser(LibraryStore &store, AppState &app, const QString &title, const std::optional<QString> &subtitle,
                const QList<FileItem> &items, const std::optional<Action> &action = std::nullopt,
                QWidget *parent = nullptr);

    // New records for the same page (the library changed).
    void setItems(const QList<FileItem> &items);

    PageHeader *header() const { return m_header; }
    FileCollectionView *collectionView() const { return m_collection; }
    // Whether the empty state shows instead of the files.
    bool showsEmptyState() const;

private:
    PageHeader *m_header = nullptr;
    FileCollectionView *m_collection = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_emptyDescription = nullptr;
};
