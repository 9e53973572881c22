#pragma once

#include "Vantrello/platform/ContentTypes.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The eight kinds of file, in declared order (also the order of the
// statistics and of the minimal look's grey levels). Stored as their names.
enum class FileCategory : quint8 { images, videos, music, documents, archives, apps, code, other };

// The two looks of the views, stored as their names.
enum class Look : quint8 { playful, minimal };

// Every category in declared order.
const QList<FileCategory> &allFileCategories();

// The stored string of a category ("images", …).
QString fileCategoryString(FileCategory category);
// The category of a stored string; absent for anything but the eight names
// (no fallback: a reader treats absence as a decoding error).
std::optional<FileCategory> fileCategoryFromString(const QString &string);

QString lookString(Look look);
std::optional<Look> lookFromString(const QString &string);

// The category of a file. `fileName` is the last path component; `type` the
// content type the file system reported, absent when it reported none (the
// type assigned to the extension is used then). Safe from any thread.
FileCategory classifyFile(const QString &fileName, const std::optional<ContentType> &type);

// The tint of a category in a look: a named colour in the playful look, a grey
// of white level 0.15 + 0.08 × position in the minimal look.
QColor categoryColor(FileCategory category, Look look);
