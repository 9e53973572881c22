#include "Vantrello/library/FolderWatcher.h"

#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/InotifyWatcher.h"
#include "Vantrello/platform/ThreadPriority.h"

#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QQueue>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString lowerExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.sliced(dot + 1).toLower() : QString();
}

// The folders whose contents the scan lists: not hidden, not a tool or cache
// folder, and of packages only those that count as one file (whose size
// follows their contents).
bool isWatchedFolderName(const QString &name)
{
    if (name.startsWith(QLatin1Char('.')) || isSkippedFolderName(name))
        return false;
    const QString extension = lowerExtension(name);
    return !isPackageExtension(extension) || isPackageKeptAsFile(extension);
}

// The names of a folder's subfolders, symbolic links excluded. Read from the
// directory entries' own types, so files cost no stat call.
QStringList subfolderNames(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems give no type: ask, without following links.
            struct stat st;
            isFolder = ::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder)
            names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
}

// Whether the walk goes on below `folder`. A package counts as one file: its
// own entries are watched, not the folders inside it (unless it is one of
// the roots).
bool watchesSubfolders(const QStringList &roots, const QString &folder)
{
    return roots.contains(folder) || !isPackageExtension(lowerExtension(QFileInfo(folder).fileName()));
}

// The walk goes in slices of this much work, each followed by a pause.
// Adding a watch holds the watcher's lock, which the owner's thread takes
// to name each batch of events it reads; a walk that took the lock again
// and again without a pause could keep that thread waiting for the length
// of the walk (tens of milliseconds seen while a folder changed during a
// walk of thousands of folders on two loaded cores). The pause costs the
// walk about a fifth of its speed.
constexpr std::chrono::microseconds kWalkSlice{2000};
constexpr std::chrono::microseconds kWalkPause{400};

// Watches the tree at `start`, breadth first, so that when watches run out
// the upper folders, where most changes happen, are the ones covered. Each
// folder is watched before it is listed: a subfolder made in between is
// reported as a new entry of a watched folder. Returns false when watches
// ran out.
bool watchTree(InotifyWatcher &watcher, const QStringList &roots, const QString &start, bool isRoot,
               const std::atomic<bool> &stop)
{
    QQueue<QString> folders;
    folders.enqueue(start);
    bool followLink = isRoot; // a root may be a link to its folder; below it links are never followed
    QElapsedTimer slice;
    slice.start();
    while (!folders.isEmpty() && !stop.load(std::memory_order_relaxed)) {
        if (std::chrono::nanoseconds(slice.nsecsElapsed()) >= kWalkSlice) {
            std::this_thread::sleep_for(kWalkPause);
            slice.restart();
        }
        const QString folder = folders.dequeue();
        const InotifyWatcher::AddResult result = watcher.addFolder(folder, followLink);
        followLink = false;
        if (result == InotifyWatcher::AddResult::limitReached)
            return false;
        if (result == InotifyWatcher::AddResult::failed || !watchesSubfolders(roots, folder))
            continue;
        for (const QString &name : subfolderNames(folder)) {
            if (isWatchedFolderName(name))
                folders.enqueue(folder + QLatin1Char('/') + name);
        }
    }
    return true;
}

} // namespace

// What the owner shares with its running walk.
struct FolderWatcher::WalkState
{
    std::atomic<bool> stop{false};
    // One thread of the watcher's own, below the window: a walk must not
    // wait behind a library scan that keeps the shared pool busy, and walks
    // run one at a time.
    QThreadPool thread;
};

FolderWatcher::FolderWatcher(const QStringList &paths, std::function<void()> handler,
                             std::chrono::milliseconds latency, QObject *parent)
    : FolderWatcher(paths, std::move(handler), latency, 0, parent)
{
}

FolderWatcher::FolderWatcher(const QStringList &paths, std::function<void()> handler,
                             std::chrono::milliseconds latency, int maxFolders, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
    , m_handler(std::move(handler))
{
    if (paths.isEmpty())
        return;
    m_watcher = new InotifyWatcher(maxFolders, this);
    if (!m_watcher->isValid()) {
        // Without an inotify instance the library is simply not watched;
        // refreshes still run at launch and on request.
        delete m_watcher;
        m_watcher = nullptr;
        return;
    }
    m_walkState = std::make_unique<WalkState>();
    m_walkState->thread.setMaxThreadCount(1);
    m_batch.setSingleShot(true);
    m_batch.setTimerType(Qt::PreciseTimer);
    m_batch.setInterval(latency);
    connect(&m_batch, &QTimer::timeout, this, [this] {
        // A copy, because the handler may destroy this watcher.
        const std::function<void()> handler = m_handler;
        handler();
    });
    connect(m_watcher, &InotifyWatcher::eventsArrived, this, &FolderWatcher::handleEvents);
    requestWalk(QString());
}

FolderWatcher::~FolderWatcher()
{
    if (m_walkState) {
        // The walk stops at its next folder; the watches it uses go with
        // this object, so it must be over first.
        m_walkState->stop = true;
        m_walkState->thread.waitForDone();
    }
}

int FolderWatcher::watchedFolderCount() const
{
    return m_watcher ? m_watcher->folderCount() : 0;
}

void FolderWatcher::requestWalk(const QString &start)
{
    // A walk of all roots that has not started yet covers every other walk;
    // a folder already waiting is walked once (thousands of new folders
    // arrive in one burst).
    if (m_walkAllPending || (!start.isEmpty() && m_pendingWalkSet.contains(start)))
        return;
    if (start.isEmpty()) {
        m_pendingWalks.clear();
        m_pendingWalkSet.clear();
        m_walkAllPending = true;
    } else {
        m_pendingWalkSet.insert(start);
    }
    m_pendingWalks.append(start);
    startNextWalk();
}

void FolderWatcher::startNextWalk()
{
    if (m_walking || m_pendingWalks.isEmpty())
        return;
    m_walking = true;
    const QString start = m_pendingWalks.takeFirst();
    if (start.isEmpty())
        m_walkAllPending = false;
    else
        m_pendingWalkSet.remove(start);
    InotifyWatcher *watcher = m_watcher;
    const QStringList roots = m_paths;
    const std::atomic<bool> *stop = &m_walkState->stop;
    QThreadPool &thread = m_walkState->thread;
    thread.start([this, &thread, watcher, roots, start, stop] {
        // Nobody waits for a walk: the window and the user's work go first.
        runBelowWindow(thread);
        bool complete = true;
        if (start.isEmpty()) {
            for (const QString &root : roots) {
                complete = watchTree(*watcher, roots, root, true, *stop);
                if (!complete)
                    break;
            }
        } else {
            complete = watchTree(*watcher, roots, start, false, *stop);
        }
        // Queued to this object: dropped if it is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, complete] {
                m_walking = false;
                if (!complete)
                    m_coversEverything = false;
                startNextWalk();
                if (!isWalking())
                    Q_EMIT walksFinished();
            },
            Qt::QueuedConnection);
    });
}

void FolderWatcher::handleEvents(const QList<InotifyEvent> &events)
{
    bool changed = false;
    for (const InotifyEvent &event : events) {
        switch (event.kind) {
        case InotifyEvent::Kind::overflow:
            // Lost events may include new folders: watch whatever is missing.
            requestWalk(QString());
            changed = true;
            break;
        case InotifyEvent::Kind::entryAppeared:
            if (event.isFolder && isWatchedFolderName(event.name) && watchesSubfolders(m_paths, event.folder))
                requestWalk(event.folder + QLatin1Char('/') + event.name);
            changed = true;
            break;
        case InotifyEvent::Kind::entryLeft:
            // A folder moved elsewhere would otherwise keep reporting under
            // its old path.
            if (event.isFolder)
                m_watcher->removeTree(event.folder + QLatin1Char('/') + event.name);
            changed = true;
            break;
        case InotifyEvent::Kind::entryChanged:
        case InotifyEvent::Kind::folderGone:
            changed = true;
            break;
        case InotifyEvent::Kind::watchEnded:
            break;
        }
    }
    // The first change opens the window; later ones join the same batch.
    if (changed && !m_batch.isActive())
        m_batch.start();
}
