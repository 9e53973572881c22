#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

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
// The folders are walked on a worker thread, which adds their watches as it
// goes: at creation, after a lost batch of kernel events, and for each new
// folder. A folder's changes are reported from the moment
// the walk has reached it; the walk lists a folder only after watching it, so
// a subfolder made meanwhile is never missed.
//
// Lives on the thread that creates it (the main thread), which must run an
// event loop; the handler is called there. Destroying the watcher stops
// watching (it waits for the walk's current folder, never for the rest of a
// walk); the handler may destroy it.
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
    // Whether every folder below the paths is watched (as far as the walks
    // have gone); false once watches ran out.
    bool coversEverything() const { return m_coversEverything; }
    // The number of folders watched now.
    int watchedFolderCount() const;
    // Whether a walk is running or waiting to run.
    bool isWalking() const { return m_walking || !m_pendingWalks.isEmpty(); }

Q_SIGNALS:
    // Every walk asked for so far is over (emitted on the owner's thread).
    void walksFinished();

private:
    struct WalkState;

    // Asks for a walk of the tree at `start` (a new folder), or of every
    // root when `start` is empty.
    void requestWalk(const QString &start);
    void startNextWalk();
    void handleEvents(const QList<InotifyEvent> &events);

    QStringList m_paths;
    std::function<void()> m_handler;
    InotifyWatcher *m_watcher = nullptr;
    QTimer m_batch;
    bool m_coversEverything = true;
    QStringList m_pendingWalks;
    QSet<QString> m_pendingWalkSet; // the folders among m_pendingWalks
    bool m_walkAllPending = false;  // a walk of every root is among them
    bool m_walking = false;
    std::unique_ptr<WalkState> m_walkState;
};
