#pragma once

#include <QString>

#include "Vantrello/platform/FileMoves.h"
#include "Vantrello/platform/OperationJournal.h"

// A new file written under a hidden temporary name in the folder where it is
// to appear, and only then given its real name without replacing anything.
// Until then no other file can be touched and nobody sees a half-written
// file; when the object goes away unpublished, the temporary file is removed,
// so a failed action leaves no partial output, and the operation journal
// names the temporary file until then, so an interrupted one leaves none
// either. Not copyable; one thread.
class ExclusiveOutput
{
public:
    // Creates the temporary file (O_EXCL, mode 0600) in `folder`; check
    // isOpen(). `hint` becomes part of the hidden name.
    ExclusiveOutput(const QString &folder, const QString &hint);
    ~ExclusiveOutput();
    ExclusiveOutput(const ExclusiveOutput &) = delete;
    ExclusiveOutput &operator=(const ExclusiveOutput &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int error() const { return m_error; }
    // The temporary file's path and an open descriptor for writing to it (or
    // -1); writers that open the path themselves may do so.
    const QString &temporaryPath() const { return m_path; }
    int fd() const { return m_fd; }

    // Gives the file the name `target` unless something is there already
    // (then targetExists, and the file stays temporary for another try).
    // The file gets mode 0644, as a new document usually has.
    MoveResult publish(const QString &target);

private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_published = false;
    JournalEntry m_entry; // ends after the temporary file is gone or published
};
