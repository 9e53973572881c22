#include "Vantrello/platform/InotifyWatcher.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Every change to a folder's entries, as the folder's own stream of changes;
// IN_EXCL_UNLINK keeps files deleted while open from reporting further.
constexpr uint32_t kEventMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE
                                | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

InotifyEvent::Kind kindOf(uint32_t mask)
{
    if (mask & IN_Q_OVERFLOW)
        return InotifyEvent::Kind::overflow;
    if (mask & IN_IGNORED)
        return InotifyEvent::Kind::watchEnded;
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF))
        return InotifyEvent::Kind::folderGone;
    if (mask & (IN_CREATE | IN_MOVED_TO))
        return InotifyEvent::Kind::entryAppeared;
    if (mask & (IN_DELETE | IN_MOVED_FROM))
        return InotifyEvent::Kind::entryLeft;
    return InotifyEvent::Kind::entryChanged;
}

} // namespace

InotifyWatcher::InotifyWatcher(int maxFolders, QObject *parent)
    : QObject(parent)
    , m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_maxFolders(maxFolders)
{
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyWatcher::readEvents);
}

InotifyWatcher::~InotifyWatcher()
{
    // The notifier must not outlive the descriptor it watches.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool InotifyWatcher::isWatching(const QString &path) const
{
    const QMutexLocker locker(&m_lock);
    return m_watchOfPath.contains(path);
}

int InotifyWatcher::folderCount() const
{
    const QMutexLocker locker(&m_lock);
    return int(m_watchOfPath.size());
}

InotifyWatcher::AddResult InotifyWatcher::addFolder(const QString &path, bool followLink)
{
    if (m_fd < 0)
        return AddResult::failed;
    const QByteArray encoded = QFile::encodeName(path);
    // The kernel may queue an event of the new watch before it is recorded;
    // readEvents() names events under this same lock, so it waits for the
    // record instead of dropping the event as one of a removed watch.
    const QMutexLocker locker(&m_lock);
    if (m_watchOfPath.contains(path))
        return AddResult::added;
    if (m_maxFolders > 0 && m_watchOfPath.size() >= m_maxFolders)
        return AddResult::limitReached;
    const uint32_t mask = kEventMask | (followLink ? 0 : IN_DONT_FOLLOW);
    const int watch = inotify_add_watch(m_fd, encoded.constData(), mask);
    if (watch < 0)
        return (errno == ENOSPC || errno == ENOMEM) ? AddResult::limitReached : AddResult::failed;
    // The same folder reached under another path shares the kernel's watch;
    // events then name the latest path, which is as good as any.
    if (const auto previous = m_pathOfWatch.constFind(watch); previous != m_pathOfWatch.cend())
        m_watchOfPath.remove(*previous);
    m_pathOfWatch.insert(watch, path);
    m_watchOfPath.insert(path, watch);
    return AddResult::added;
}

void InotifyWatcher::removeTree(const QString &path)
{
    const QString prefix = path + QLatin1Char('/');
    const QMutexLocker locker(&m_lock);
    QList<int> watches;
    for (auto it = m_watchOfPath.cbegin(); it != m_watchOfPath.cend(); ++it) {
        if (it.key() == path || it.key().startsWith(prefix))
            watches.append(it.value());
    }
    for (int watch : watches) {
        inotify_rm_watch(m_fd, watch);
        forgetWatch(watch);
    }
}

void InotifyWatcher::forgetWatch(int watch)
{
    // Called with m_lock held.
    const auto it = m_pathOfWatch.constFind(watch);
    if (it == m_pathOfWatch.cend())
        return;
    m_watchOfPath.remove(*it);
    m_pathOfWatch.erase(it);
}

void InotifyWatcher::readEvents()
{
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    QList<InotifyEvent> events;
    // What is left stays queued in the kernel and wakes the notifier again
    // on the next turn of the event loop. Every event takes at least its
    // header, so a read with room for n headers brings at most n events;
    // the kernel wants room for at least one event with the longest name.
    constexpr size_t kLongestEvent = sizeof(inotify_event) + NAME_MAX + 1;
    for (;;) {
        const size_t room = size_t(kEventsPerBatch - events.size()) * sizeof(inotify_event);
        if (room < kLongestEvent)
            break;
        const ssize_t length = ::read(m_fd, buffer, std::min(room, sizeof buffer));
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break; // EAGAIN: the queue is empty
        const QMutexLocker locker(&m_lock);
        for (ssize_t offset = 0; offset < length;) {
            const auto *raw = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + raw->len);
            InotifyEvent event;
            event.kind = kindOf(raw->mask);
            event.isFolder = raw->mask & IN_ISDIR;
            if (event.kind != InotifyEvent::Kind::overflow) {
                event.folder = m_pathOfWatch.value(raw->wd);
                // A late event of a watch we already removed.
                if (event.folder.isEmpty())
                    continue;
            }
            if (raw->len > 0)
                event.name = QFile::decodeName(raw->name);
            if (event.kind == InotifyEvent::Kind::watchEnded)
                forgetWatch(raw->wd);
            events.append(std::move(event));
        }
    }
    if (!events.isEmpty())
        Q_EMIT eventsArrived(events);
}
