#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

struct InotifyEvent;
class InotifyWatcher;

// Tells its owner that something changed below one of the given folders,
// without saying what: the handler is called once per batch of changes, the
// first change of a batch opening a window of `latency` that gathers every
// change that follows (so a burst of changes leads to one call). Only changes
// after creation are reported.
//
// The folders are watched recursively, hidden folders, skipped folders (tool
// and cache folders) and package contents excepted; folders that appear later
// are watched as they appear. A lost batch of kernel events counts as a
// change. When the system runs out of watches, the folders watched so far
// (the earlier roots first) keep working and the rest go unwatched; the
// owner's next full rescan still covers them.
//
// Lives on the thread that creates it (the main thread), which must run an
// event loop; the handler is called there. Destroying the watcher stops
// watching; the handler may destroy it.
class FolderWatcher : public QObject
{
    Q_OBJECT
public:
    FolderWatcher(const QStringList &paths, std::function<void()> handler,
                  std::chrono::milliseconds latency = std::chrono::seconds(3), QObject *parent = nullptr);
    // The same with at most `maxFolders` folders watched (0: the system's
    // limit only).
    FolderWatcher(const QStringList &paths, std::function<void()> handler, std::chrono::milliseconds latency,
                  int maxFolders, QObject *parent = nullptr);
    ~FolderWatcher() override;

    // Whether anything is watched (false with no paths, or when the system
    // gives no watcher).
    bool isWatching() const { return m_watcher != nullptr; }
    // Whether every folder below the paths is watched; false once watches
    // ran out.
    bool coversEverything() const { return m_coversEverything; }
    // The number of folders watched now.
    int watchedFolderCount() const;

private:
    void watchTree(const QString &root, bool isRoot);
    bool watchesSubfolders(const QString &folder) const;
    void handleEvents(const QList<InotifyEvent> &events);

    QStringList m_paths;
    std::function<void()> m_handler;
    InotifyWatcher *m_watcher = nullptr;
    QTimer m_batch;
    bool m_coversEverything = true;
};
