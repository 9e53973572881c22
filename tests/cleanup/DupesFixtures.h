#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"
#include "Vantrello/library/FileItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// A library record for a test, without a scan: name and extension come from
// the path; the category from the extension unless given.
struct ItemRecipe
{
    ItemRecipe(QString path, qint64 size = 1, QDateTime created = defaultDate(),
             std::optional<FileCategory> category = {}, bool inDownloads = false)
        : path(std::move(path)), size(size), created(std::move(created)), category(category),
          inDownloads(inDownloads)
    {
    }
    static QDateTime defaultDate() { return QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC); }

    QString path;
    qint64 size;
    QDateTime created;
    std::optional<FileCategory> category;
    bool inDownloads;
    QDateTime modified = defaultDate();
};

FileItem makeItem(const ItemRecipe &recipe);

// The records of real files: size = the length on disk unless overridden.
FileItem itemForFile(const QString &path, const QDateTime &created = {});

// The member names of each group (sorted with `sortMembers`, else in the
// group's order), the groups sorted.
QList<QStringList> groupNames(const QList<DuplicateGroup> &groups, bool sortMembers);

// Bytes that follow from `seed` and `size` alone: equal arguments give equal
// bytes, and different seeds differ within the first few bytes.
QByteArray contentsFor(const QString &seed, qint64 size);

// Writes the file, making its folders; fails the test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

// A date `seconds` after a fixed moment.
QDateTime testDate(qint64 seconds);

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
