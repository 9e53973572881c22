#pragma once

#include "Vantrello/library/FileItem.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The names the rename sheet proposes, and its texts. Pure, any thread.

// The file's name without its extension (a leading dot is no extension).
QString nameStem(const QString &name);

// The pattern's options.
struct NamePattern
{
    QString baseName;
    int startAt = 1;
    int digits = 2;
    bool addDate = false;

    friend bool operator==(const NamePattern &, const NamePattern &) = default;
};

// The trimmed base name (when not blank), the date as "yyyy-MM-dd" in local
// time (when asked) and the number startAt + index padded to `digits`,
// joined by single spaces.
QString patternName(const NamePattern &pattern, int index, const QDateTime &date);

// `stem` with every occurrence of `find` replaced (letter case ignored
// unless `matchCase`); the stem itself when `find` is empty.
QString replacedName(const QString &stem, const QString &find, const QString &replace, bool matchCase);

// Why a typed new name cannot be used, as the row shows it: a NUL or "/" in
// it, blank (spaces and tabs only) or "." or ".."; nothing when it can.
std::optional<QString> nameProblem(const QString &newName);

// Whether a row with this new name would be renamed: included, a usable name
// (nameProblem) and, as typed, not the current stem.
bool isNameChange(const FileItem &item, const QString &newName, bool include);

// The base name a batch starts with, from the first file as given.
QString initialBaseName(const QList<FileItem> &items);

// "Rename File" for one file, else "Rename N Files".
QString renameTitle(int count);

// "Renamed N file(s)" and, when some failed, " · F couldn't be renamed".
QString renameResultText(int renamed, int failed);
