#include "Vantrello/cleanup/DuplicateModel.h"

#include "Vantrello/cleanup/DuplicateSearch.h"
#include "Vantrello/platform/Background.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <utility>
#include <vector>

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
DuplicateModel::Totals &operator-=(DuplicateModel::Totals &totals, const Group &group)
{
    DuplicateModel::Totals its;
    its += group;
    totals.members -= its.members;
    totals.reclaimable -= its.reclaimable;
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
    assignMarks(m_files, marked, std::nullopt, &DuplicateModel::markedChanged);
}

void DuplicateModel::setFileMarked(const QString &path, bool marked)
{
    markOne(m_files, m_groups, path, marked, &DuplicateModel::markedChanged);
}

void DuplicateModel::setGroups(const QList<DuplicateGroup> &groups)
{
    m_groups = groups;
    m_fileTotals = totalsOf(m_groups);
    m_files.groupsChanged();
    Q_EMIT groupsChanged();
}

void DuplicateModel::setFolderGroups(const QList<FolderGroup> &groups)
{
    m_folderGroups = groups;
    m_folderTotals = totalsOf(m_folderGroups);
    m_folders.groupsChanged();
    Q_EMIT folderGroupsChanged();
}

void DuplicateModel::setMarkedFolders(const QSet<QString> &marked)
{
    assignMarks(m_folders, marked, std::nullopt, &DuplicateModel::markedFoldersChanged);
}

void DuplicateModel::setFolderMarked(const QString &path, bool marked)
{
    markOne(m_folders, m_folderGroups, path, marked, &DuplicateModel::markedFoldersChanged);
}

void DuplicateModel::assignMarks(Marks &marks, QSet<QString> marked, std::optional<qint64> bytes,
                                 void (DuplicateModel::*changed)())
{
    if (marks.paths == marked)
        return;
    marks.paths = std::move(marked);
    marks.bytes = bytes;
    Q_EMIT(this->*changed)();
}

template <typename Group>
void DuplicateModel::markOne(Marks &marks, const QList<Group> &groups, const QString &path, bool marked,
                             void (DuplicateModel::*changed)())
{
    // In place: a copy of a set of tens of thousands of marks, and a walk
    // of every group for the new size, would cost the window a frame per
    // click.
    if (marks.paths.contains(path) == marked)
        return;
    if (marked)
        marks.paths.insert(path);
    else
        marks.paths.remove(path);
    if (marks.bytes)
        *marks.bytes += (marked ? 1 : -1) * marks.memberSizes(groups).value(path);
    Q_EMIT(this->*changed)();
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
    return m_files.markedBytes(m_groups);
}

qint64 DuplicateModel::markedFolderBytes() const
{
    return m_folders.markedBytes(m_folderGroups);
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
template <typename Group>
QSet<QString> nonKeepers(const QList<Group> &groups)
{
    QSet<QString> marks;
    for (const Group &group : groups) {
        forEachMember(group, [&marks, &group](const QString &path, qint64) {
            if (path != group.keep)
                marks.insert(path);
        });
    }
    return marks;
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

void DuplicateModel::Marks::groupsChanged()
{
    if (sizes)
        releaseInBackground(std::exchange(sizes, std::nullopt).value());
    bytes.reset();
}

void DuplicateModel::clearMarks(Marks &marks, void (DuplicateModel::*changed)())
{
    if (marks.paths.isEmpty())
        return;
    // Tens of thousands of paths take longer to free than a frame.
    releaseInBackground(std::exchange(marks.paths, {}));
    marks.bytes = 0;
    Q_EMIT(this->*changed)();
}

template <typename Group>
const QHash<QString, qint64> &DuplicateModel::Marks::memberSizes(const QList<Group> &groups) const
{
    if (!sizes) {
        // A member of two groups counts in both, as it does in the walk of
        // the groups that defines the marked size.
        QHash<QString, qint64> made;
        for (const Group &group : groups)
            forEachMember(group, [&made](const QString &path, qint64 size) { made[path] += size; });
        sizes = std::move(made);
    }
    return *sizes;
}

template <typename Group>
qint64 DuplicateModel::Marks::markedBytes(const QList<Group> &groups) const
{
    if (!bytes) {
        qint64 total = 0;
        if (!paths.isEmpty()) {
            const QHash<QString, qint64> &of = memberSizes(groups);
            for (const QString &path : paths)
                total += of.value(path);
        }
        bytes = total;
    }
    return *bytes;
}

// A search's result on its way to the model, prepared off the main thread.
struct DuplicateModel::Delivery
{
    DuplicateSearch::Result result;
    QSet<QString> marks; // every member but the keepers
    // The members' sizes by path and the size of the marks, as the model
    // keeps them (Marks).
    QHash<QString, qint64> sizes;
    qint64 markedBytes = 0;
    qsizetype delivered = 0;

    template <typename Group>
    void suggest(const QList<Group> &groups)
    {
        marks = nonKeepers(groups);
        for (const Group &group : groups)
            forEachMember(group, [this](const QString &path, qint64 size) { sizes[path] += size; });
        for (const QString &path : std::as_const(marks))
            markedBytes += sizes.value(path);
    }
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
    m_files.groupsChanged();
    Q_EMIT groupsChanged();
    releaseInBackground(std::move(oldGroups));
    clearMarks(m_files, &DuplicateModel::markedChanged);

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
            m_folders.groupsChanged();
            Q_EMIT folderGroupsChanged();
            releaseInBackground(std::move(oldFolders));
            clearMarks(m_folders, &DuplicateModel::markedFoldersChanged);
        }
        break;
    }
    // The result goes to the list of the kind that searched, whatever the
    // mode is by the time it arrives.
    runInBackground(
        TaskPriority::Background, this,
        [search = std::move(search), report = progressReporter()] {
            auto delivery = std::make_shared<Delivery>();
            delivery->result = search.run(report);
            if (auto *files = std::get_if<QList<DuplicateGroup>>(&delivery->result)) {
                sortByReclaimableBytes(*files);
                delivery->suggest(*files);
            } else {
                delivery->suggest(std::get<QList<FolderGroup>>(delivery->result));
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
    // Groups are moved out of the delivery: the result's list then holds
    // nothing that its release would have to walk.
    const auto append = [&](auto &list, Totals &totals, auto &result) {
        const qsizetype end = qMin(result.size(), delivery->delivered + sliceSize);
        list.reserve(result.size());
        for (qsizetype i = delivery->delivered; i < end; ++i) {
            totals += result.at(i);
            list.append(std::move(result[i]));
        }
        delivery->delivered = end;
        return end < result.size();
    };
    const bool files = std::holds_alternative<QList<DuplicateGroup>>(delivery->result);
    bool more = false;
    if (files) {
        more = append(m_groups, m_fileTotals, std::get<QList<DuplicateGroup>>(delivery->result));
        m_files.groupsChanged();
        Q_EMIT groupsChanged();
    } else {
        more = append(m_folderGroups, m_folderTotals, std::get<QList<FolderGroup>>(delivery->result));
        m_folders.groupsChanged();
        Q_EMIT folderGroupsChanged();
    }
    if (more) {
        QMetaObject::invokeMethod(this, [this, delivery] { deliverSlice(delivery); }, Qt::QueuedConnection);
        return;
    }
    // The marks, their size and the members' sizes were worked out with the
    // result: walking tens of thousands of groups here would stall the
    // window.
    Marks &marks = files ? m_files : m_folders;
    marks.sizes = std::move(delivery->sizes);
    assignMarks(marks, std::move(delivery->marks), delivery->markedBytes,
                files ? &DuplicateModel::markedChanged : &DuplicateModel::markedFoldersChanged);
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
    setMarked(nonKeepers(m_groups));
    keepKeepersOutsideMarks();
}

void DuplicateModel::suggestFolderMarks()
{
    setMarkedFolders(nonKeepers(m_folderGroups));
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
    if (m_folders.paths.isEmpty())
        return;
    QSet<QString> folders = m_folders.paths;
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
        if (m_files.paths.contains(path))
            return true;
        if (m_folders.paths.isEmpty())
            return false;
        bool inside = false;
        forPathAndParents(path, [&](const QString &folder) { inside = inside || m_folders.paths.contains(folder); });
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
    clearMarks(m_files, &DuplicateModel::markedChanged);
    clearMarks(m_folders, &DuplicateModel::markedFoldersChanged);
    setLastRun(std::nullopt);
}

// The shared upkeep of both kinds of group after members went to the Trash.
// `membersOf` gives a group's member list, `pathOf` a member's path. Tens of
// thousands of groups: one pass over them, no set of every member built
// (the members' sizes the marks keep say which paths were members), and the
// marks' size follows the marks that go. A path is a member of one group at
// most, as every finder makes them: the members of a group that breaks up
// leave the groups.
template <typename Group, typename Members, typename PathOf>
void DuplicateModel::removeTrashed(Marks &marks, QList<Group> &groups, Totals &totals, const QSet<QString> &trashed,
                                   Members membersOf, PathOf pathOf)
{
    // Taken out of the marks, so that changing it copies nothing.
    QHash<QString, qint64> sizes = marks.memberSizes(groups);
    marks.sizes.reset();
    const QList<QUuid> ids = freshGroupIds(groups.size());
    QList<Group> remaining;
    remaining.reserve(groups.size());
    QSet<QString> gone = trashed; // paths that leave the groups
    QSet<QString> promoted;
    for (const Group &group : std::as_const(groups)) {
        Group rebuilt = group;
        auto &list = membersOf(rebuilt);
        const qsizetype before = list.size();
        list.removeIf([&](const auto &member) { return trashed.contains(pathOf(member)); });
        if (list.size() == before) {
            rebuilt.id = ids.at(remaining.size());
            remaining.append(std::move(rebuilt));
            continue;
        }
        // Only the groups that lost members change the totals.
        totals -= group;
        if (list.size() < 2) {
            for (const auto &member : std::as_const(list))
                gone.insert(pathOf(member));
            continue;
        }
        rebuilt.id = ids.at(remaining.size());
        const bool keeperStays = std::any_of(list.cbegin(), list.cend(),
                                             [&](const auto &member) { return pathOf(member) == group.keep; });
        if (!keeperStays) {
            rebuilt.keep = pathOf(list.first());
            promoted.insert(rebuilt.keep);
        }
        totals += rebuilt;
        remaining.append(std::move(rebuilt));
    }
    // A mark outside the remaining groups, or on a member that has just
    // become the keeper, could make a later move to the Trash take the last
    // copy of a file: such marks go. The few that went are taken out first,
    // so that the pass over every mark asks one question of each.
    const auto unmark = [&](const QString &path) {
        if (marks.paths.remove(path) && marks.bytes)
            *marks.bytes -= sizes.value(path);
    };
    for (const QString &path : std::as_const(gone)) {
        unmark(path);
        sizes.remove(path);
    }
    for (const QString &path : std::as_const(promoted))
        unmark(path);
    marks.paths.removeIf([&](const QString &path) { return !sizes.contains(path); });
    marks.sizes = std::move(sizes);
    releaseInBackground(std::exchange(groups, std::move(remaining)));
}

void DuplicateModel::removeTrashedFiles(const QSet<QString> &paths)
{
    removeTrashed(
        m_files, m_groups, m_fileTotals, paths, [](DuplicateGroup &group) -> QList<FileItem> & { return group.items; },
        [](const FileItem &item) -> const QString & { return item.path(); });
    Q_EMIT groupsChanged();
    Q_EMIT markedChanged();
}

void DuplicateModel::removeTrashedFolders(const QSet<QString> &paths)
{
    removeTrashed(
        m_folders, m_folderGroups, m_folderTotals, paths,
        [](FolderGroup &group) -> QList<FolderInfo> & { return group.folders; },
        [](const FolderInfo &folder) -> const QString & { return folder.path; });
    Q_EMIT folderGroupsChanged();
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
