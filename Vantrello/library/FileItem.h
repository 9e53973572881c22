#pragma once

#include "Vantrello/library/FileCategory.h"

#include <QDateTime>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One file of the library. Immutable once made and implicitly shared: copying
// a FileItem costs one reference count, so lists of records are cheap to pass
// around and views never deep-copy them. Safe to read from any thread.
//
// Identity and hash: the path (the file's URL as the scan met it, under the
// root as the user gave it). Equality: path, modification date, size and tags
// (as ordered lists); the other fields take no part.
class FileItem
{
public:
    // Every field of a record, in declared order; what the scan fills in.
    struct Fields
    {
        QString path; // absolute file path; the record's URL is the file URL of it
        QString name;
        QString ext; // lower case; empty when the name has none
        FileCategory category = FileCategory::other;
        qint64 size = 0; // bytes allocated on disk
        QDateTime created;
        QDateTime modified;
        std::optional<QDateTime> accessed;
        std::optional<QDateTime> added;
        std::optional<QDateTime> lastUsed; // applications only
        QStringList tags;
        QStringList whereFrom;
        std::optional<QString> sourceName;
        bool isScreenshot = false;
        QString typeDescription;
        bool isInDownloads = false;
    };

    // What every file of one extension shares, interned once for the run:
    // the pointer stays valid and records of one type share the strings.
    struct TypeInfo
    {
        QString ext;
        QString typeDescription;
    };
    static const TypeInfo *internType(const QString &ext, const QString &typeDescription);

    class Builder;

    FileItem();
    explicit FileItem(Fields fields);
    // The same with the type already interned (a scan interns it once per
    // extension): `fields.ext` and `fields.typeDescription` are not read.
    FileItem(Fields fields, const TypeInfo *type);

    const QString &path() const { return d->path; }
    QUrl url() const { return QUrl::fromLocalFile(d->path); }
    const QString &name() const { return d->name; }
    const QString &ext() const { return d->type->ext; }
    FileCategory category() const { return d->category; }
    qint64 size() const { return d->size; }
    const QDateTime &created() const { return d->created; }
    const QDateTime &modified() const { return d->modified; }
    std::optional<QDateTime> accessed() const { return optionalDate(d->accessed); }
    std::optional<QDateTime> added() const;
    std::optional<QDateTime> lastUsed() const;
    const QStringList &tags() const;
    const QStringList &whereFrom() const;
    std::optional<QString> sourceName() const;
    bool isScreenshot() const { return d->isScreenshot; }
    const QString &typeDescription() const { return d->type->typeDescription; }
    bool isInDownloads() const { return d->isInDownloads; }

    friend bool operator==(const FileItem &a, const FileItem &b);
    // Whether every field reads back the same from both records, dates in the
    // same representation (time spec, offset, zone) and absent values absent
    // alike: the two are interchangeable. O(1) when they share their data.
    bool isIdenticalTo(const FileItem &other) const;

private:
    // The record is kept small: the library holds hundreds of thousands.
    // The name shares the characters of the path it ends; what files of one
    // extension share is interned once for the run; what most files lack
    // (download origins, tags, a last-used date, an added date other than
    // the creation date) lives in a separate block that is absent when
    // empty; absent dates are invalid dates.
    struct Extras : QSharedData
    {
        QStringList tags;
        QStringList whereFrom;
        QString sourceName; // null when absent
        QDateTime added;    // when present and not the creation date
        QDateTime lastUsed;
    };
    struct Data : QSharedData
    {
        // The small fields first: they fill the room beside the reference
        // count that alignment would otherwise leave empty.
        FileCategory category = FileCategory::other;
        bool isScreenshot = false;
        bool isInDownloads = false;
        // The added date is the creation date, as it is wherever the file
        // system keeps a birth time.
        bool addedIsCreated = false;
        QString path;
        QString name;
        const TypeInfo *type = nullptr;
        QExplicitlySharedDataPointer<const Extras> extras;
        QDateTime created;
        QDateTime modified;
        QDateTime accessed;
        qint64 size = 0;
    };

    explicit FileItem(const Data *data) : d(data) {}

    static std::optional<QDateTime> optionalDate(const QDateTime &date)
    {
        return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
    }

    QExplicitlySharedDataPointer<const Data> d;
};

// Makes a record field by field, straight into the block the record will
// share: a scan makes hundreds of thousands, each without the temporary
// values and copies a Fields costs. Fields not set read back as those of a
// default Fields; absent dates are invalid dates.
class FileItem::Builder
{
public:
    // `name` shares `path`'s characters when it ends the path.
    Builder(QString path, QString name, const TypeInfo *type);
    ~Builder();
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;

    const QString &path() const { return m_data->path; }
    const QString &name() const { return m_data->name; }
    void setCategory(FileCategory category) { m_data->category = category; }
    void setSize(qint64 size) { m_data->size = size; }
    void setDates(const QDateTime &created, const QDateTime &modified, const QDateTime &accessed,
                  const QDateTime &added);
    void setLastUsed(const QDateTime &lastUsed);
    void setTags(QStringList tags);
    void setWhereFrom(QStringList whereFrom);
    void setSourceName(QString sourceName);
    void setScreenshot(bool isScreenshot) { m_data->isScreenshot = isScreenshot; }
    void setInDownloads(bool isInDownloads) { m_data->isInDownloads = isInDownloads; }

    // The record; the builder is spent.
    FileItem take();

private:
    // The block of what most files lack, made when the first of it is set.
    Extras &extras();

    Data *m_data;
    Extras *m_extras = nullptr;
};

size_t qHash(const FileItem &item, size_t seed = 0);

// The last `length` characters of `text` as a string that shares text's
// characters instead of copying them (a record's name is the end of its
// path). Like any shared string it keeps the characters alive and copies
// them only when changed.
QString sharedTail(const QString &text, qsizetype length);

// The later of the added date (the distant past when absent) and the
// modification date.
QDateTime recencyDate(const FileItem &item);

// Sorts newest first by recencyDate; stable.
void sortByRecency(QList<FileItem> &items);
