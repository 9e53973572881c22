/*
 * Makes the inputs that the duplicate tests share: records built from a path without a scan, file
 * contents that can be repeated, and the files on disk that hold them. The records and the disk
 * are independent, so a test that needs both has to keep their sizes in step.
 */
#include "DupesFixtures.h"

#include "support/ItemNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

FileItem makeItem(const ItemRecipe &recipe)
{
    FileItem::Fields fields;
    fields.path = recipe.path;
    fields.name = recipe.path.mid(recipe.path.lastIndexOf(u'/') + 1);
    const qsizetype dot = fields.name.lastIndexOf(u'.');
    // A dot at the very start does not begin an extension: "photo.JPG" gives "jpg", while ".env"
    // gives none.
    fields.ext = dot > 0 ? fields.name.mid(dot + 1).toLower() : QString();
    fields.category = recipe.category ? *recipe.category : classifyFile(fields.name, std::nullopt);
    fields.size = recipe.size;
    fields.created = recipe.created;
    fields.modified = recipe.modified;
    fields.isInDownloads = recipe.inDownloads;
    return FileItem(fields);
}

FileItem itemForFile(const QString &path, const QDateTime &created)
{
    ItemRecipe recipe{path, QFileInfo(path).size()};
    // An invalid date, the default argument, keeps the recipe's own default date.
    if (created.isValid())
        recipe.created = created;
    return makeItem(recipe);
}

QDateTime testDate(qint64 seconds)
{
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(seconds);
}

QList<QStringList> groupNames(const QList<DuplicateGroup> &groups, bool sortMembers)
{
    QList<QStringList> names;
    for (const DuplicateGroup &group : groups) {
        names.append(namesOf(group.items));
        if (sortMembers)
            names.last().sort();
    }
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray contentsFor(const QString &seed, qint64 size)
{
    // Mixing in the size makes a longer file of the same seed differ from its start instead of
    // extending the shorter one. A size of 13 takes one 8-byte word and then five single bytes.
    std::mt19937_64 random(qHash(seed, 7) ^ quint64(size));
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        const quint64 word = random();
        memcpy(bytes.data() + i, &word, 8);
    }
    for (; i < size; ++i)
        bytes[i] = char(random());
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A failed assertion leaves only this function; the caller carries on without the file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}
