#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class QSocketNotifier;

// One change that the kernel reported for a watched folder.
struct InotifyEvent
{
    enum class Kind {
        entryAppeared, // created in, or moved into, the folder
        entryLeft,     // deleted from, or moved out of, the folder
        entryChanged,  // contents written or attributes (times, xattrs) changed
        folderGone,    // the watched folder itself was deleted or moved
        watchEnded,    // the kernel dropped the watch (after folderGone or a removal)
        overflow,      // the kernel's queue overflowed: events were lost
    };

    Kind kind = Kind::entryChanged;
    QString folder;        // the watched folder's path as it was added; empty for overflow
    QString name;          // the entry within it; empty when the event is about the folder
    bool isFolder = false; // the entry is a folder
};

// A non-recursive watch on a set of folders over one inotify instance: each
// added folder reports changes of its direct entries. Events are read as soon
// as the kernel has them (through a socket notifier on the owner's thread)
// and delivered in batches, in the kernel's order, each of at most
// kEventsPerBatch events: a flood (a folder of 200,000 entries changing) is
// taken in slices, one per turn of the event loop, so the owner's thread
// keeps serving its other events in between.
//
// Lives on one thread with an event loop, where events are delivered.
// addFolder(), removeTree(), isWatching() and folderCount() may be called
// from any thread (a walk of a large tree adds its watches from a worker);
// an event of a folder is delivered under the path it was added with even
// when it arrives while the adding thread is still recording it. Destroying
// the watcher closes the instance, which ends every watch; no other thread
// may use it then.
class InotifyWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kEventsPerBatch = 1024;

    enum class AddResult {
        added,        // watched (or already watched)
        limitReached, // no more watches to be had (the system's or our own cap)
        failed,       // not a folder, gone, no permission, …
    };

    // `maxFolders` caps the number of watched folders below the system's own
    // limit (0: only the system's limit applies).
    explicit InotifyWatcher(int maxFolders = 0, QObject *parent = nullptr);
    ~InotifyWatcher() override;

    // Whether the inotify instance could be created.
    bool isValid() const { return m_fd >= 0; }

    // Watches a folder's direct entries. A symbolic link is followed only when
    // `followLink` is set.
    AddResult addFolder(const QString &path, bool followLink);
    // Stops watching the folder and every watched folder below it.
    void removeTree(const QString &path);
    bool isWatching(const QString &path) const;
    int folderCount() const;

Q_SIGNALS:
    void eventsArrived(const QList<InotifyEvent> &events);

private:
    void readEvents();
    void forgetWatch(int watch);

    int m_fd = -1;
    int m_maxFolders = 0;
    QSocketNotifier *m_notifier = nullptr;
    // Guards the two maps; held across adding a watch and recording it.
    mutable QMutex m_lock;
    QHash<int, QString> m_pathOfWatch;
    QHash<QString, int> m_watchOfPath;
};
