#pragma once

#include <QByteArray>

#include <optional>

#include <sys/types.h>

// The freedesktop Trash's records, as the Trash move checks them. A Trash
// folder holds each trashed file in "files/" and, in "info/", a record of
// the same name plus ".trashinfo" whose Path= line (percent-encoded; relative
// to the volume's top folder in a volume's own Trash) says where it came
// from. Paths here are as the file system has them. Blocking; any thread.

// The room a name must leave in a Trash folder for its record: the longest
// name its "info" folder takes (NAME_MAX of the file system there, read from
// the nearest folder that exists), less ".trashinfo" and the 7 bytes of the
// temporary name the record is written through.
qsizetype trashNameRoom(const QByteArray &trashFolder);

// The name under which the file with this device and inode sits in the
// Trash folder's "files/", looked for among the names a Trash move gives a
// file called `name` ("name", then "name.2", "name.3", … before the first
// dot, or after the name); absent when none of them is that file.
std::optional<QByteArray> findTrashedName(const QByteArray &trashFolder, const QByteArray &name, dev_t device,
                                          ino_t inode);

// What a record says: the place its file came from (percent-decoded; for a
// volume's own Trash relative to the volume's top folder) and the deletion
// date as written.
struct TrashInfo
{
    QByteArray path;
    QByteArray deletionDate;
};

// The record of `trashedName`; absent when it is missing, not a regular
// file, larger than a record can be, or without a Path= line.
std::optional<TrashInfo> readRecord(const QByteArray &trashFolder, const QByteArray &trashedName);

// The file `trashedName` of the Trash folder and its record.
QByteArray trashedFilePath(const QByteArray &trashFolder, const QByteArray &trashedName);
QByteArray trashRecordPath(const QByteArray &trashFolder, const QByteArray &trashedName);

// The place as a record spells it: relative to `topFolder` (a volume's top
// folder; empty for the home Trash) when the path lies below it.
QByteArray recordedPlace(const QByteArray &originalPath, const QByteArray &topFolder);

// Whether the record of `trashedName` says the file came from
// `originalPath` (an absolute path; `topFolder` is the volume's top folder
// for a volume's own Trash, else empty): there, not empty, and its Path=
// naming that place.
bool recordNames(const QByteArray &trashFolder, const QByteArray &trashedName, const QByteArray &originalPath,
                 const QByteArray &topFolder);

// Writes the record of `trashedName` in place (the record file itself, never
// through a longer name), saying it came from `originalPath` and was trashed
// now; synced. False when it could not be written whole.
bool writeRecord(const QByteArray &trashFolder, const QByteArray &trashedName, const QByteArray &originalPath,
                 const QByteArray &topFolder);

// Moves the trashed file back to `originalPath`, never replacing anything
// now there, and drops its record. False, changing nothing, when it cannot.
bool putBack(const QByteArray &trashFolder, const QByteArray &trashedName, const QByteArray &originalPath);
