#include "Vantrello/cleanup/DuplicateModel.h"

#include "Vantrello/cleanup/DuplicateSearch.h"
#include "Vantrello/platform/Background.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <utility>

namespace {

template <typename Group>
DuplicateModel::Totals &operator+=(DuplicateModel::Totals &totals, const Group &group)
{
    if constexpr (std::is_same_v<Group, FolderGroup>)
        totals.members += group.folders.size();
    else
        totals.members += group.items.size();
    totals.reclaimable += group.reclaimableBytes();
    return totals;
}

template <typename Group>
DuplicateModel::Totals totalsOf(const QList<Group> &groups)
{
    DuplicateModel::Totals totals;
    for (const Group &group : groups)
        totals += group;
    return totals;
}

} // namespace

DuplicateModel::DuplicateModel(QObject *parent) : QObject(parent) {}

void DuplicateModel::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void DuplicateModel::setSensitivity(double sensitivity)
{
    if (m_sensitivity == sensitivity)
        return;
    m_sensitivity = sensitivity;
    Q_EMIT sensitivityChanged();
}

void DuplicateModel::setMarked(const QSet<QString> &marked)
{
    if (m_marked == marked)
        return;
    m_marked = marked;
    m_markedBytes.reset();
    Q_EMIT markedChanged();
}

void DuplicateModel::setFileMarked(const QString &path, bool marked)
{
    QSet<QString> changed = m_marked;
    if (marked)
        changed.insert(path);
    else
        changed.remove(path);
    setMarked(changed);
}

void DuplicateModel::setGroups(const QList<DuplicateGroup> &groups)
{
    m_groups = groups;
    m_fileTotals = totalsOf(m_groups);
    m_markedBytes.reset();
    Q_EMIT groupsChanged();
}

void DuplicateModel::setFolderGroups(const QList<FolderGroup> &groups)
{
    m_folderGroups = groups;
    m_folderTotals = totalsOf(m_folderGroups);
    m_markedFolderBytes.reset();
    Q_EMIT folderGroupsChanged();
}

void DuplicateModel::setMarkedFolders(const QSet<QString> &marked)
{
    if (m_markedFolders == marked)
        return;
    m_markedFolders = marked;
    m_markedFolderBytes.reset();
    Q_EMIT markedFoldersChanged();
}

void DuplicateModel::setFolderMarked(const QString &path, bool marked)
{
    QSet<QString> changed = m_markedFolders;
    if (marked)
        changed.insert(path);
    else
        changed.remove(path);
    setMarkedFolders(changed);
}

void DuplicateModel::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void DuplicateModel::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void DuplicateModel::setLastRun(const std::optional<QDateTime> &lastRun)
{
    if (m_lastRun == lastRun)
        return;
    m_lastRun = lastRun;
    Q_EMIT lastRunChanged();
}

qint64 DuplicateModel::markedBytes() const
{
    if (!m_markedBytes) {
        qint64 total = 0;
        for (const DuplicateGroup &group : m_marked.isEmpty() ? QList<DuplicateGroup>() : m_groups) {
            for (const FileItem &item : group.items) {
                if (m_marked.contains(item.path()))
                    total += item.size();
            }
        }
        m_markedBytes = total;
    }
    return *m_markedBytes;
}

qint64 DuplicateModel::markedFolderBytes() const
{
    if (!m_markedFolderBytes) {
        qint64 total = 0;
        for (const FolderGroup &group : m_markedFolders.isEmpty() ? QList<FolderGroup>() : m_folderGroups) {
            for (const FolderInfo &folder : group.folders) {
                if (m_markedFolders.contains(folder.path))
                    total += folder.size;
            }
        }
        m_markedFolderBytes = total;
    }
    return *m_markedFolderBytes;
}

ProgressReport DuplicateModel::progressReporter()
{
    // The weak pointer is only copied on the worker threads and only read on
    // the main thread, where the model is destroyed.
    // A finder reports thousands of times; one report at a time waits for
    // the main thread, carrying whatever value is latest when it is taken.
    struct Latest
    {
        std::atomic<double> fraction = 0;
        std::atomic<bool> waiting = false;
    };
    const QPointer<DuplicateModel> model(this);
    return [model, latest = std::make_shared<Latest>()](double fraction) {
        latest->fraction = fraction;
        if (latest->waiting.exchange(true))
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, latest] {
                latest->waiting = false;
                if (model)
                    model->setProgress(latest->fraction);
            },
            Qt::QueuedConnection);
    };
}

namespace {

// Every member of the groups but each group's keeper.
template <typename Group, typename PathsOf>
QSet<QString> nonKeepers(const QList<Group> &groups, PathsOf pathsOf)
{
    QSet<QString> marks;
    for (const Group &group : groups) {
        for (const QString &path : pathsOf(group)) {
            if (path != group.keep)
                marks.insert(path);
        }
    }
    return marks;
}

QStringList memberPaths(const DuplicateGroup &group)
{
    QStringList paths;
    for (const FileItem &item : group.items)
        paths.append(item.path());
    return paths;
}

QStringList memberPaths(const FolderGroup &group)
{
    QStringList paths;
    for (const FolderInfo &folder : group.folders)
        paths.append(folder.path);
    return paths;
}

// Groups handed to a list per event-loop turn: few enough that the page's
// work for one slice stays far below a frame.
constexpr qsizetype sliceSize = 1000;

// Releases a finished list off the main thread: freeing tens of thousands of
// groups is work the window should not wait for.
template <typename List>
void releaseInBackground(List list)
{
    if (list.isEmpty())
        return;
    runInBackground(TaskPriority::Background, QCoreApplication::instance(), [list = std::move(list)]() mutable {
        list = List();
    }, [] {});
}

} // namespace

// A search's result on its way to the model, prepared off the main thread.
struct DuplicateModel::Delivery
{
    DuplicateSearch::Result result;
    QSet<QString> marks; // every member but the keepers
    qsizetype delivered = 0;
};

void DuplicateModel::scan(const QList<FileItem> &items, const QStringList &roots)
{
    if (m_running)
        return;
    setRunning(true);
    setProgress(0);
    // The old list leaves after the observers have let go of it; marks on
    // its members mean nothing without it.
    QList<DuplicateGroup> oldGroups = std::exchange(m_groups, {});
    m_fileTotals = {};
    m_markedBytes.reset();
    Q_EMIT groupsChanged();
    releaseInBackground(std::move(oldGroups));
    setMarked({});

    DuplicateSearch search;
    search.items = items;
    search.threshold = float(m_sensitivity);
    switch (m_mode) {
    case Mode::exact:
        search.kind = DuplicateSearch::Kind::exact;
        break;
    case Mode::similar:
        search.kind = DuplicateSearch::Kind::similar;
        break;
    case Mode::folders:
        search.kind = DuplicateSearch::Kind::folders;
        search.roots = roots;
        {
            QList<FolderGroup> oldFolders = std::exchange(m_folderGroups, {});
            m_folderTotals = {};
            m_markedFolderBytes.reset();
            Q_EMIT folderGroupsChanged();
            releaseInBackground(std::move(oldFolders));
            setMarkedFolders({});
        }
        break;
    }
    // The result goes to the list of the kind that searched, whatever the
    // mode is by the time it arrives.
    runInBackground(
        TaskPriority::UserInitiated, this,
        [search = std::move(search), report = progressReporter()] {
            auto delivery = std::make_shared<Delivery>();
            delivery->result = search.run(report);
            if (auto *files = std::get_if<QList<DuplicateGroup>>(&delivery->result)) {
                sortByReclaimableBytes(*files);
                delivery->marks = nonKeepers(*files, [](const DuplicateGroup &g) { return memberPaths(g); });
            } else {
                delivery->marks = nonKeepers(std::get<QList<FolderGroup>>(delivery->result),
                                             [](const FolderGroup &g) { return memberPaths(g); });
            }
            return delivery;
        },
        [this](std::shared_ptr<Delivery> delivery) {
            // A queued call keeps the result after the return of scan() in
            // every case, and after the progress reports already queued.
            QMetaObject::invokeMethod(this, [this, delivery] { deliverSlice(delivery); }, Qt::QueuedConnection);
        });
}

void DuplicateModel::deliverSlice(std::shared_ptr<Delivery> delivery)
{
    const auto append = [&](auto &list, Totals &totals, const auto &result) {
        const qsizetype end = qMin(result.size(), delivery->delivered + sliceSize);
        list.reserve(result.size());
        for (qsizetype i = delivery->delivered; i < end; ++i) {
            list.append(result.at(i));
            totals += result.at(i);
        }
        delivery->delivered = end;
        return end < result.size();
    };
    bool more = false;
    if (const auto *files = std::get_if<QList<DuplicateGroup>>(&delivery->result)) {
        more = append(m_groups, m_fileTotals, *files);
        m_markedBytes.reset();
        Q_EMIT groupsChanged();
    } else {
        more = append(m_folderGroups, m_folderTotals, std::get<QList<FolderGroup>>(delivery->result));
        m_markedFolderBytes.reset();
        Q_EMIT folderGroupsChanged();
    }
    if (more) {
        QMetaObject::invokeMethod(this, [this, delivery] { deliverSlice(delivery); }, Qt::QueuedConnection);
        return;
    }
    if (std::holds_alternative<QList<DuplicateGroup>>(delivery->result))
        setMarked(delivery->marks);
    else
        setMarkedFolders(delivery->marks);
    keepKeepersOutsideMarks();
    finishSearch();
}

void DuplicateModel::finishSearch()
{
    setRunning(false);
    setProgress(1);
    setLastRun(QDateTime::currentDateTimeUtc());
}

void DuplicateModel::applyFileResult(QList<DuplicateGroup> groups)
{
    sortByReclaimableBytes(groups);
    setGroups(groups);
    suggestFileMarks();
    finishSearch();
}

void DuplicateModel::applyFolderResult(QList<FolderGroup> groups)
{
    setFolderGroups(groups);
    suggestFolderMarks();
    finishSearch();
}

void DuplicateModel::selectSuggested()
{
    if (m_mode == Mode::folders)
        suggestFolderMarks();
    else
        suggestFileMarks();
}

void DuplicateModel::suggestFileMarks()
{
    setMarked(nonKeepers(m_groups, [](const DuplicateGroup &g) { return memberPaths(g); }));
    keepKeepersOutsideMarks();
}

void DuplicateModel::suggestFolderMarks()
{
    setMarkedFolders(nonKeepers(m_folderGroups, [](const FolderGroup &g) { return memberPaths(g); }));
    keepKeepersOutsideMarks();
}

namespace {

// The path and every folder above it: "/a/b" gives "/a/b", "/a".
template <typename Visit>
void forPathAndParents(QString path, Visit visit)
{
    while (path.size() > 1) {
        visit(path);
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash <= 0)
            break;
        path.truncate(slash);
    }
}

} // namespace

void DuplicateModel::keepKeepersOutsideMarks()
{
    // Nested duplicates make this necessary: the copies inside a folder that
    // has a copy of its own form groups too, each decided alone, and the
    // outer group's mark may fall on the folder that holds an inner keeper.
    if (m_markedFolders.isEmpty())
        return;
    QSet<QString> folders = m_markedFolders;
    const auto unmark = [&folders](const QString &path) { folders.remove(path); };
    for (const DuplicateGroup &group : std::as_const(m_groups))
        forPathAndParents(group.keep, unmark);
    for (const FolderGroup &group : std::as_const(m_folderGroups))
        forPathAndParents(group.keep, unmark);
    setMarkedFolders(folders);
}

qsizetype DuplicateModel::groupsLeftWithoutCopy() const
{
    const auto covered = [this](const QString &path) {
        if (m_marked.contains(path))
            return true;
        bool inside = false;
        forPathAndParents(path, [&](const QString &folder) { inside = inside || m_markedFolders.contains(folder); });
        return inside;
    };
    qsizetype count = 0;
    for (const DuplicateGroup &group : m_groups) {
        if (std::all_of(group.items.cbegin(), group.items.cend(),
                        [&](const FileItem &item) { return covered(item.path()); }))
            ++count;
    }
    for (const FolderGroup &group : m_folderGroups) {
        if (std::all_of(group.folders.cbegin(), group.folders.cend(),
                        [&](const FolderInfo &folder) { return covered(folder.path); }))
            ++count;
    }
    return count;
}

void DuplicateModel::reset()
{
    if (m_running)
        return;
    // The lists leave after the observers have let go of them.
    QList<DuplicateGroup> oldGroups = m_groups;
    QList<FolderGroup> oldFolders = m_folderGroups;
    setGroups({});
    setFolderGroups({});
    releaseInBackground(std::move(oldGroups));
    releaseInBackground(std::move(oldFolders));
    setMarked({});
    setMarkedFolders({});
    setLastRun(std::nullopt);
}

namespace {

// The shared upkeep of both kinds of group after members went to the Trash.
// `membersOf` gives a group's member list, `pathOf` a member's path.
template <typename Group, typename Members, typename PathOf>
QList<Group> withoutTrashed(const QList<Group> &groups, const QSet<QString> &trashed, QSet<QString> &marks,
                            Members membersOf, PathOf pathOf)
{
    QList<Group> remaining;
    QSet<QString> members;
    QSet<QString> promoted;
    for (const Group &group : groups) {
        Group rebuilt = group;
        auto &list = membersOf(rebuilt);
        list.removeIf([&](const auto &member) { return trashed.contains(pathOf(member)); });
        if (list.size() < 2)
            continue;
        rebuilt.id = QUuid::createUuid();
        const bool keeperStays = std::any_of(list.cbegin(), list.cend(),
                                             [&](const auto &member) { return pathOf(member) == group.keep; });
        if (!keeperStays) {
            rebuilt.keep = pathOf(list.first());
            promoted.insert(rebuilt.keep);
        }
        for (const auto &member : list)
            members.insert(pathOf(member));
        remaining.append(std::move(rebuilt));
    }
    // A mark outside the remaining groups, or on a member that has just
    // become the keeper, could make a later move to the Trash take the last
    // copy of a file: such marks go.
    marks.removeIf([&](const QString &path) {
        return trashed.contains(path) || !members.contains(path) || promoted.contains(path);
    });
    return remaining;
}

} // namespace

void DuplicateModel::removeTrashedFiles(const QSet<QString> &paths)
{
    setGroups(withoutTrashed(
        m_groups, paths, m_marked, [](DuplicateGroup &group) -> QList<FileItem> & { return group.items; },
        [](const FileItem &item) { return item.path(); }));
    Q_EMIT markedChanged();
}

void DuplicateModel::removeTrashedFolders(const QSet<QString> &paths)
{
    setFolderGroups(withoutTrashed(
        m_folderGroups, paths, m_markedFolders, [](FolderGroup &group) -> QList<FolderInfo> & { return group.folders; },
        [](const FolderInfo &folder) { return folder.path; }));
    Q_EMIT markedFoldersChanged();
}

QString duplicateModeString(DuplicateModel::Mode mode)
{
    switch (mode) {
    case DuplicateModel::Mode::exact:
        return QStringLiteral("Exact copies");
    case DuplicateModel::Mode::similar:
        return QStringLiteral("Look-alike photos");
    case DuplicateModel::Mode::folders:
        return QStringLiteral("Duplicate folders");
    }
    return QString();
}

std::optional<DuplicateModel::Mode> duplicateModeFromString(const QString &string)
{
    for (DuplicateModel::Mode mode : allDuplicateModes()) {
        if (duplicateModeString(mode) == string)
            return mode;
    }
    return std::nullopt;
}

const QList<DuplicateModel::Mode> &allDuplicateModes()
{
    static const QList<DuplicateModel::Mode> modes{DuplicateModel::Mode::exact, DuplicateModel::Mode::similar,
                                                   DuplicateModel::Mode::folders};
    return modes;
}
