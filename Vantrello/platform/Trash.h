#pragma once

#include "Vantrello/platform/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A file the program moved to the Trash, as its record left it: what putting
// it back needs, and what tells that the Trash still holds that very file
// under that record. Paths as the file system has them.
struct TrashedFile
{
    QByteArray originalPath; // absolute: where the record says it came from
    QByteArray trashFolder;  // the Trash folder holding "files/" and "info/"
    QByteArray trashedName;  // its name in "files/"
    QByteArray topFolder;    // the volume's top folder for a volume's Trash, else empty
    QByteArray deletionDate; // as the record writes it
    FileIdentity identity;   // the file in the Trash, just after the move

    friend bool operator==(const TrashedFile &, const TrashedFile &) = default;
};

// How one move to the Trash ended: `error` is empty when the file went, else
// a sentence that says why it stayed where it was. A file that went has its
// place in the Trash in `trashed`, unless GIO put it where it could not be
// found again (it can then only be restored from the file manager).
struct TrashResult
{
    TrashResult() = default;
    TrashResult(QString why, std::optional<TrashedFile> place = std::nullopt)
        : error(std::move(why)), trashed(std::move(place))
    {
    }

    QString error;
    std::optional<TrashedFile> trashed;

    bool moved() const { return error.isEmpty(); }
};

// Moves the file or folder at `path` to the user's freedesktop Trash through
// GIO, which writes the record (original path percent-encoded, deletion date)
// that the file manager restores from: the home Trash for the home's volume,
// the volume's own Trash folder elsewhere. A volume's Trash folder is used
// only when it is a real folder (not a link) owned by the user with mode
// 0700, or when GIO creates it so; one made by someone else, or open to
// others, makes the move fail, never a quiet move into another Trash; so do
// "info" or "files" folders in it that are links or someone else's. Each
// attempt is bounded: a name too long for a record, a folder the file cannot
// leave (read-only, not writable, someone else's sticky folder), a Trash
// that cannot be written or a volume without a Trash fail at once. After the
// move its record is read back: a file whose record is missing or empty is
// put back where it was (never over something now there) and the move
// fails; when its place has been taken meanwhile the record is written
// again so that it can still be restored. A symbolic link is moved as
// itself. Blocking; safe on any thread, never to be called on the main
// thread (a volume may be slow).
TrashResult moveFileToTrash(const QString &path);

// Whether the Trash folder that a file on the volume mounted at `topFolder`
// would go to may receive the user's files: absent (it is then made with mode
// 0700), or a real folder owned by the user with mode 0700 whose "info" and
// "files" folders, where present, are real folders of the user's. The
// admin-made ".Trash/<uid>" counts when ".Trash" is a real folder with the
// sticky bit.
// Empty when it may; else why not.
QString volumeTrashProblem(const QString &topFolder);
