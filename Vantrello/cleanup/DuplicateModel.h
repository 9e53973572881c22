#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The state and conductor of the duplicate finder: the mode the user picked,
// the look-alike sensitivity, the groups of the last search, the members
// marked for the Trash, whether a search runs and how far it is.
//
// Lives on the main thread; every member function is called there. A running
// search works on its own copies and reaches the model only through queued
// calls to the main thread; a model destroyed meanwhile receives nothing.
//
// Notification: setters of mode, sensitivity, marks, running, progress and
// lastRun tell observers only when the value differs; assigning either group
// list always tells.
class DuplicateModel : public QObject
{
    Q_OBJECT
public:
    enum class Mode : quint8 { exact, similar, folders };

    explicit DuplicateModel(QObject *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    double sensitivity() const { return m_sensitivity; }
    void setSensitivity(double sensitivity);

    // Paths of files marked for the Trash (exact and look-alike modes share them).
    const QSet<QString> &marked() const { return m_files.paths; }
    void setMarked(const QSet<QString> &marked);
    void setFileMarked(const QString &path, bool marked);
    // Largest reclaimable size first.
    const QList<DuplicateGroup> &groups() const { return m_groups; }
    void setGroups(const QList<DuplicateGroup> &groups);
    const QList<FolderGroup> &folderGroups() const { return m_folderGroups; }
    void setFolderGroups(const QList<FolderGroup> &groups);
    const QSet<QString> &markedFolders() const { return m_folders.paths; }
    void setMarkedFolders(const QSet<QString> &marked);
    void setFolderMarked(const QString &path, bool marked);

    bool running() const { return m_running; }
    void setRunning(bool running);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    // When the last result was applied; absent before the first and after reset().
    std::optional<QDateTime> lastRun() const { return m_lastRun; }
    void setLastRun(const std::optional<QDateTime> &lastRun);

    // Sizes of the marked members of the current groups (a member of two
    // groups counts twice). Kept as single marks change; worked out again
    // (over the marks) only after the marks or groups were replaced, and
    // with a search's result before it arrives.
    qint64 markedBytes() const;
    qint64 markedFolderBytes() const;
    // Members and reclaimable bytes of all groups of a list together, kept
    // as the list changes (so a list filling in slices costs each slice only).
    struct Totals
    {
        qsizetype members = 0;
        qint64 reclaimable = 0;
    };
    const Totals &fileTotals() const { return m_fileTotals; }
    const Totals &folderTotals() const { return m_folderTotals; }

    // Starts a search of the current mode over `items` (for folders, below
    // `roots`) in the background at user-initiated priority; ignored while
    // one runs. Mode and sensitivity are read now. The file groups and their
    // marks are cleared at once (for folders, the folder groups and theirs
    // too). The search sorts its
    // groups and works out their marks itself; its result then reaches the
    // list of its kind in slices, one per event-loop turn (each telling
    // observers), so that no turn of the main thread grows with the size of
    // the result; the marks, running false, progress 1 and lastRun follow
    // the last slice.
    void scan(const QList<FileItem> &items, const QStringList &roots);
    // A finished search's result: sorted largest first (file groups), the
    // suggested marks of its list (see selectSuggested), running false,
    // progress 1, lastRun now.
    void applyFileResult(QList<DuplicateGroup> groups);
    void applyFolderResult(QList<FolderGroup> groups);
    // "Select suggested": the current mode's marks become every member but
    // each group's keeper. Suggestions never cost the last copy of anything:
    // every group's keeper stays outside everything marked, so a marked
    // folder that holds a keeper of any group (file or folder groups
    // together) loses its mark, whichever list was just suggested.
    void selectSuggested();
    // How many groups (file and folder groups together) the current marks
    // would leave without a copy: every member marked or inside a marked
    // folder. Only the user's own marks can do that, and only a confirmation
    // that says so may trash them.
    qsizetype groupsLeftWithoutCopy() const;
    // Clears groups, marks and lastRun unless a search runs.
    void reset();

    // After files went to the Trash: they leave the marks and the groups;
    // groups left with one member go; a group whose keeper left keeps its
    // first remaining member. Marks survive only on members of the remaining
    // groups, and a member that becomes keeper loses its mark, so marked
    // files never include the last copy of anything. Always tells observers.
    void removeTrashedFiles(const QSet<QString> &paths);
    // The same for folders, their groups and marks.
    void removeTrashedFolders(const QSet<QString> &paths);

    // A progress channel for a running search: callable from any thread;
    // the latest call's value becomes `progress` later on the main thread, if
    // the model still exists (calls that come faster than the main thread
    // takes them are merged). The caller does not wait.
    ProgressReport progressReporter();

Q_SIGNALS:
    void modeChanged();
    void sensitivityChanged();
    void markedChanged();
    void groupsChanged();
    void folderGroupsChanged();
    void markedFoldersChanged();
    void runningChanged();
    void progressChanged();
    void lastRunChanged();

private:
    struct Delivery;
    // One kind of marks (files or folders) with what the marked size needs.
    struct Marks
    {
        QSet<QString> paths;
        // Absent until asked for after a change.
        mutable std::optional<qint64> bytes;
        // Member path -> its size, summed over the groups it is in; absent
        // until asked for after the groups changed.
        mutable std::optional<QHash<QString, qint64>> sizes;

        void groupsChanged();
        template <typename Group>
        const QHash<QString, qint64> &memberSizes(const QList<Group> &groups) const;
        template <typename Group>
        qint64 markedBytes(const QList<Group> &groups) const;
    };
    // Replaces the marks of one kind, telling `changed` when they differ;
    // `bytes`, when known, is their size.
    void assignMarks(Marks &marks, QSet<QString> marked, std::optional<qint64> bytes,
                     void (DuplicateModel::*changed)());
    // Empties the marks of one kind, telling `changed` when there were any.
    void clearMarks(Marks &marks, void (DuplicateModel::*changed)());
    template <typename Group>
    void markOne(Marks &marks, const QList<Group> &groups, const QString &path, bool marked,
                 void (DuplicateModel::*changed)());
    template <typename Group, typename Members, typename PathOf>
    void removeTrashed(Marks &marks, QList<Group> &groups, Totals &totals, const QSet<QString> &trashed,
                       Members membersOf, PathOf pathOf);
    void deliverSlice(std::shared_ptr<Delivery> delivery);
    void finishSearch();
    void suggestFileMarks();
    void suggestFolderMarks();
    // Drops the folder marks that hold (or are) a keeper of any group.
    void keepKeepersOutsideMarks();

    Mode m_mode = Mode::exact;
    double m_sensitivity = 0.45;
    Marks m_files;
    QList<DuplicateGroup> m_groups;
    QList<FolderGroup> m_folderGroups;
    Marks m_folders;
    bool m_running = false;
    double m_progress = 0;
    std::optional<QDateTime> m_lastRun;
    Totals m_fileTotals;
    Totals m_folderTotals;
};

// The mode's label and stored form: "Exact copies", "Look-alike photos",
// "Duplicate folders".
QString duplicateModeString(DuplicateModel::Mode mode);
// The mode of exactly one of those strings (case-sensitive); absent otherwise.
std::optional<DuplicateModel::Mode> duplicateModeFromString(const QString &string);
// Every mode, in declared order.
const QList<DuplicateModel::Mode> &allDuplicateModes();
