#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// Extended attributes of files. Attribute names are given without namespace:
// the attribute X is stored as the Linux attribute "user.X". Paths are
// file-system paths (QFile::encodeName); symbolic links are followed.

// The attribute's bytes; absent when the attribute is missing, empty or
// unreadable. When the attribute changes size between the size query and the
// read, only the bytes actually read are kept.
std::optional<QByteArray> readExtendedAttribute(const QByteArray &path, const QByteArray &name);

// Whether the attribute is present with at least one byte.
bool hasExtendedAttribute(const QByteArray &path, const QByteArray &name);

// Download-origin addresses: "xdg.origin.url" followed by "xdg.referrer.url",
// each when present and not empty (what browsers write).
QStringList readWhereFrom(const QByteArray &path);

// Tag names from "xdg.tags", comma-separated, in stored order, empty names left out.
QStringList readTags(const QByteArray &path);

// Whether a tag name reads back unchanged from "xdg.tags": not empty, no
// comma (the separator) and no white space at either end (readTags trims).
bool isStorableTag(const QString &tag);

// Replaces the file's tags with `tags` in the form readTags reads; an empty
// list removes the attribute. False, with the file unchanged, when a name is
// not storable or the file system refuses.
bool writeTags(const QByteArray &path, const QStringList &tags);

// Everything the folder scan reads from a file's attributes. The list of
// names is read first, once, so a file without attributes costs one system
// call, and only listed attributes are read, each with one call where its
// value is short.
struct FileAttributes
{
    QStringList whereFrom;
    QStringList tags;
    // "com.apple.metadata:kMDItemIsScreenCapture" present; asked for only
    // where the caller says it can matter.
    bool isScreenCapture = false;
};
FileAttributes readFileAttributes(const QByteArray &path, bool screenCapture);
// The same for the entry `name` of the open folder `dirFd` at `folderPath`:
// read relative to the folder, which spares the kernel a walk of the whole
// path, where the kernel can (Linux 6.13 and later); the full path is made
// only where it cannot.
FileAttributes readFileAttributesAt(int dirFd, const char *name, const QByteArray &folderPath, bool screenCapture);
