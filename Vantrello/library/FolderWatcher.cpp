#include "Vantrello/library/FolderWatcher.h"

#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/InotifyWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QQueue>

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

} // namespace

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
    m_batch.setSingleShot(true);
    m_batch.setTimerType(Qt::PreciseTimer);
    m_batch.setInterval(latency);
    connect(&m_batch, &QTimer::timeout, this, [this] {
        // A copy, because the handler may destroy this watcher.
        const std::function<void()> handler = m_handler;
        handler();
    });
    connect(m_watcher, &InotifyWatcher::eventsArrived, this, &FolderWatcher::handleEvents);
    for (const QString &path : m_paths)
        watchTree(path, true);
}

FolderWatcher::~FolderWatcher() = default;

bool FolderWatcher::watchesSubfolders(const QString &folder) const
{
    // A package counts as one file: its own entries are watched, not the
    // folders inside it (unless it is one of the roots).
    return m_paths.contains(folder) || !isPackageExtension(lowerExtension(QFileInfo(folder).fileName()));
}

int FolderWatcher::watchedFolderCount() const
{
    return m_watcher ? m_watcher->folderCount() : 0;
}

void FolderWatcher::watchTree(const QString &root, bool isRoot)
{
    // Breadth first, so that when watches run out the upper folders, where
    // most changes happen, are the ones covered.
    QQueue<QString> folders;
    folders.enqueue(root);
    bool followLink = isRoot; // a root may be a link to its folder; below it links are never followed
    while (!folders.isEmpty()) {
        const QString folder = folders.dequeue();
        const InotifyWatcher::AddResult result = m_watcher->addFolder(folder, followLink);
        followLink = false;
        if (result == InotifyWatcher::AddResult::limitReached) {
            m_coversEverything = false;
            return;
        }
        if (result == InotifyWatcher::AddResult::failed)
            continue;
        if (!watchesSubfolders(folder))
            continue;
        for (const QString &name : subfolderNames(folder)) {
            if (isWatchedFolderName(name))
                folders.enqueue(folder + QLatin1Char('/') + name);
        }
    }
}

void FolderWatcher::handleEvents(const QList<InotifyEvent> &events)
{
    bool changed = false;
    for (const InotifyEvent &event : events) {
        switch (event.kind) {
        case InotifyEvent::Kind::overflow:
            // Lost events may include new folders: watch whatever is missing.
            for (const QString &path : m_paths)
                watchTree(path, true);
            changed = true;
            break;
        case InotifyEvent::Kind::entryAppeared:
            if (event.isFolder && isWatchedFolderName(event.name) && watchesSubfolders(event.folder))
                watchTree(event.folder + QLatin1Char('/') + event.name, false);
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
