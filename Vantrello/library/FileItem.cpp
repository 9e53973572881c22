#include "Vantrello/library/FileItem.h"

#include "Vantrello/library/RecordRanking.h"
#include "Vantrello/platform/DateCoding.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <mutex>

QString sharedTail(const QString &text, qsizetype length)
{
    length = std::clamp<qsizetype>(length, 0, text.size());
    // Strings over raw data own nothing that could be shared.
    if (!text.data_ptr().isMutable() || length == text.size())
        return length == text.size() ? text : text.right(length);
    QString::DataPointer tail = text.data_ptr();
    tail.ptr += text.size() - length;
    tail.size = length;
    return QString(std::move(tail));
}

const FileItem::TypeInfo *FileItem::internType(const QString &ext, const QString &typeDescription)
{
    // Entries are never removed, so the pointers stay valid for the run. A
    // per-thread front cache keeps the scan's threads off the lock; ahead of
    // it, the strings of one extension reach here as the same shared text
    // file after file, so a slot per text address answers without hashing.
    struct Recent
    {
        const QChar *ext = nullptr;
        const QChar *description = nullptr;
        const TypeInfo *info = nullptr;
    };
    thread_local std::array<Recent, 64> recent;
    Recent &slot = recent[(quintptr(ext.constData()) >> 4) % recent.size()];
    if (slot.info && slot.ext == ext.constData() && slot.description == typeDescription.constData()
        && slot.info->ext == ext && slot.info->typeDescription == typeDescription)
        return slot.info;
    using Key = std::pair<QString, QString>;
    thread_local QHash<Key, const TypeInfo *> local;
    const Key key(ext, typeDescription);
    if (const TypeInfo *info = local.value(key)) {
        slot = {ext.constData(), typeDescription.constData(), info};
        return info;
    }
    static std::mutex lock;
    static QHash<Key, const TypeInfo *> interned;
    std::lock_guard guard(lock);
    const TypeInfo *&info = interned[key];
    if (!info)
        info = new TypeInfo{ext, typeDescription};
    local.insert(key, info);
    return info;
}

FileItem::FileItem()
{
    // Every default record shares one empty Data, so placeholders cost nothing.
    static const QExplicitlySharedDataPointer<const Data> empty([] {
        auto *data = new Data;
        data->type = internType({}, {});
        return data;
    }());
    d = empty;
}

FileItem::FileItem(Fields fields)
{
    const TypeInfo *type = internType(fields.ext, fields.typeDescription);
    *this = FileItem(std::move(fields), type);
}

FileItem::FileItem(Fields fields, const TypeInfo *type)
{
    auto *data = new Data;
    data->path = std::move(fields.path);
    // The name is the path's last component wherever a scan made the record.
    if (!fields.name.isEmpty() && fields.name.size() < data->path.size() && data->path.endsWith(fields.name))
        data->name = sharedTail(data->path, fields.name.size());
    else
        data->name = std::move(fields.name);
    data->type = type;
    const QDateTime added = fields.added.value_or(QDateTime());
    // The same instant in another time representation would read back
    // differently: only a UTC date shared with the creation date is folded.
    data->addedIsCreated = added.isValid() && added.timeSpec() == Qt::UTC && fields.created.timeSpec() == Qt::UTC
                           && added == fields.created;
    const QDateTime lastUsed = fields.lastUsed.value_or(QDateTime());
    const bool separateAdded = added.isValid() && !data->addedIsCreated;
    if (!fields.tags.isEmpty() || !fields.whereFrom.isEmpty() || fields.sourceName || separateAdded
        || lastUsed.isValid()) {
        auto *extras = new Extras;
        extras->tags = std::move(fields.tags);
        extras->whereFrom = std::move(fields.whereFrom);
        extras->sourceName = fields.sourceName ? std::move(*fields.sourceName) : QString();
        if (separateAdded)
            extras->added = added;
        extras->lastUsed = lastUsed;
        data->extras.reset(extras);
    }
    data->created = std::move(fields.created);
    data->modified = std::move(fields.modified);
    data->accessed = fields.accessed.value_or(QDateTime());
    data->size = fields.size;
    data->category = fields.category;
    data->isScreenshot = fields.isScreenshot;
    data->isInDownloads = fields.isInDownloads;
    d.reset(data);
}

std::optional<QDateTime> FileItem::added() const
{
    if (d->addedIsCreated)
        return d->created;
    return d->extras ? optionalDate(d->extras->added) : std::nullopt;
}

std::optional<QDateTime> FileItem::lastUsed() const
{
    return d->extras ? optionalDate(d->extras->lastUsed) : std::nullopt;
}

const QStringList &FileItem::tags() const
{
    static const QStringList none;
    return d->extras ? d->extras->tags : none;
}

const QStringList &FileItem::whereFrom() const
{
    static const QStringList none;
    return d->extras ? d->extras->whereFrom : none;
}

std::optional<QString> FileItem::sourceName() const
{
    if (!d->extras || d->extras->sourceName.isNull())
        return std::nullopt;
    return d->extras->sourceName;
}

bool operator==(const FileItem &a, const FileItem &b)
{
    if (a.d == b.d)
        return true;
    return a.d->path == b.d->path && a.d->size == b.d->size && a.d->modified == b.d->modified
        && a.tags() == b.tags();
}

namespace {

// Equal instants compare equal across representations, but a record must
// give back the very representation it was made with.
bool sameDate(const QDateTime &a, const QDateTime &b)
{
    return a == b && a.timeSpec() == b.timeSpec() && a.offsetFromUtc() == b.offsetFromUtc()
           && (a.timeSpec() != Qt::TimeZone || a.timeZone() == b.timeZone());
}

} // namespace

bool FileItem::isIdenticalTo(const FileItem &other) const
{
    const Data &a = *d;
    const Data &b = *other.d;
    if (&a == &b)
        return true;
    // The fields that differ most often after a change come first. Types
    // are interned: one per extension and description.
    if (a.size != b.size || !sameDate(a.modified, b.modified) || a.category != b.category
        || a.isScreenshot != b.isScreenshot || a.isInDownloads != b.isInDownloads
        || a.addedIsCreated != b.addedIsCreated || a.type != b.type || !sameDate(a.created, b.created)
        || !sameDate(a.accessed, b.accessed) || a.path != b.path || a.name != b.name)
        return false;
    const Extras *x = a.extras.data();
    const Extras *y = b.extras.data();
    if (!x || !y)
        return x == y;
    return x->tags == y->tags && x->whereFrom == y->whereFrom && x->sourceName.isNull() == y->sourceName.isNull()
           && x->sourceName == y->sourceName && sameDate(x->added, y->added) && sameDate(x->lastUsed, y->lastUsed);
}

size_t qHash(const FileItem &item, size_t seed)
{
    return qHash(item.path(), seed);
}

QDateTime recencyDate(const FileItem &item)
{
    const QDateTime added = item.added().value_or(distantPast());
    return added > item.modified() ? added : item.modified();
}

void sortByRecency(QList<FileItem> &items)
{
    items = largestFirst(items, everyRecord, recencyKey);
}
