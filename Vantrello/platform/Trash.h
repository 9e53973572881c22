#pragma once

#include <QString>

// How one move to the Trash ended: `error` is empty when the file went, else
// a sentence that says why it stayed where it was.
struct TrashResult
{
    QString error;

    bool moved() const { return error.isEmpty(); }
};

// Moves the file or folder at `path` to the user's freedesktop Trash through
// GIO, which writes the record (original path percent-encoded, deletion date)
// that the file manager restores from: the home Trash for the home's volume,
// the volume's own Trash folder elsewhere. A volume's Trash folder is used
// only when it is a real folder (not a link) owned by the user with mode
// 0700, or when GIO creates it so; one made by someone else, or open to
// others, makes the move fail, never a quiet move into another Trash. Each
// attempt is bounded: a name too long for a record, a Trash that cannot be
// written or a volume without a Trash fail at once. A symbolic link is moved
// as itself. Blocking; safe on any thread, never to be called on the main
// thread (a volume may be slow).
TrashResult moveFileToTrash(const QString &path);

// Whether the Trash folder that a file on the volume mounted at `topFolder`
// would go to may receive the user's files: absent (it is then made with mode
// 0700), or a real folder owned by the user with mode 0700. The admin-made
// ".Trash/<uid>" counts when ".Trash" is a real folder with the sticky bit.
// Empty when it may; else why not.
QString volumeTrashProblem(const QString &topFolder);
