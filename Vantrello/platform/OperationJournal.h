#pragma once

#include "Vantrello/platform/FileIdentity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The journal of steps on the user's files that an interruption (a kill, a
// crash, a power cut) could leave half done: a copy across file systems, an
// output written under a hidden name, a rename through a hidden name. Each
// step is one file in the program's data folder, written and synced before
// the step touches anything and removed when it is over, so the next start
// knows every hidden file of ours and every move that may have stopped
// between publishing its copy and removing its source.
//
// While a step runs its process holds a lock on its journal file: settling
// passes over steps still under way, in this process or another instance.
// Thread-safe: any number of steps may run at once.

// The "operations" folder of the program's data folder.
QString operationJournalFolder();

struct JournalRecord
{
    enum class Kind { move, output, rename, restore };

    Kind kind = Kind::output;
    // The user's file where it was (move, rename; restore: its place in the
    // Trash's "files/"); its new place (move: the destination, rename: the
    // new name, restore: where it came from); the hidden name of our own in
    // the folder where the file is to appear (restore: the file's record in
    // the Trash's "info/", which goes once the file is back). Absolute paths
    // as the file system has them.
    QByteArray source;
    QByteArray destination;
    QByteArray temporary;
    // A move's source as it was copied: only that very file, unchanged, is
    // ever removed by settling.
    FileIdentity sourceIdentity;
    // The device of the hidden name's folder: another device there means the
    // volume is not mounted now.
    quint64 temporaryDevice = 0;
    // The inode of the hidden file once it is made (JournalEntry::
    // recordTemporary); 0 before. Settling removes only that very file.
    quint64 temporaryInode = 0;
};

// One step in the journal, from construction (written, synced and locked)
// until end() or destruction (removed). Movable, not copyable.
class JournalEntry
{
public:
    JournalEntry() = default;
    // Writes the record into `folder` (created 0700 when missing), synced
    // with the folder. Check isWritten(): a step whose record could not be
    // written must not begin (error() tells errno). A record that settling
    // could not act on is not written (EINVAL): a path with a "." or ".."
    // step, a hidden name not of this journal's patterns, or one that does
    // not lie beside the file it stands for.
    explicit JournalEntry(const JournalRecord &record, const QString &folder = operationJournalFolder());
    ~JournalEntry();
    JournalEntry(JournalEntry &&other) noexcept;
    JournalEntry &operator=(JournalEntry &&other) noexcept;
    JournalEntry(const JournalEntry &) = delete;
    JournalEntry &operator=(const JournalEntry &) = delete;

    bool isWritten() const { return m_fd >= 0; }
    int error() const { return m_error; }
    // The hidden file of the step was just made as `fd`: its inode joins the
    // record, synced, so that settling removes only that file. False (errno
    // and error() set) when it could not be recorded: the step must not go
    // on, and the caller removes the file it made.
    bool recordTemporary(int fd);
    // The step is over: its record goes.
    void end();

private:
    JournalRecord m_record;
    int m_folder = -1;
    int m_fd = -1;
    QByteArray m_name;
    int m_error = 0;
};

// The hidden name a new output file takes in its folder until it is
// published: "." + hint + ".vantrello-" + six random letters and digits.
QByteArray hiddenOutputName(const QByteArray &hint);

enum class SettleMode {
    report, // a move that cannot be settled is reported and leaves the journal
    quiet,  // such a move stays in the journal for the next report
};

struct SettleReport
{
    // Files left in two places (a move's source, then its destination) and
    // hidden files that could not be given back their name; each once.
    QStringList unsettled;
    // Files found at a recorded hidden name that are not the file the step
    // made there: left as they are.
    QStringList leftAlone;
    int settled = 0; // steps finished, taken back or cleared
    int waiting = 0; // steps kept for later: their volume is not mounted now,
                     // or (quiet) a move left for the next report
};

// Settles every step of the journal that no process runs any more:
// - a hidden copy or output is removed: only a name of our own patterns,
//   and only the very file the step made (the recorded device and inode;
//   for a step interrupted before it could record them, an empty file made
//   after its record was written); anything else there is left alone and
//   named in the report;
// - a move whose copy was published while its source is still there is
//   finished (the source removed) only when the source is the very file
//   that was copied, unchanged, not linked elsewhere, and byte for byte the
//   same as the copy; otherwise both stay and the move is reported;
// - a file left under a hidden rename name gets its old name back (or its
//   new one when the old is taken); never replacing anything;
// - a file put back from the Trash loses the record it left there (only
//   when that very file is back at its place and gone from the Trash).
// Journal files that cannot be read as a record (too large, malformed, not
// regular) are removed without touching anything else. Blocking: call it
// off the main thread.
SettleReport settleInterruptedOperations(SettleMode mode = SettleMode::report,
                                         const QString &folder = operationJournalFolder());
