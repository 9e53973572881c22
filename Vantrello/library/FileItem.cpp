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
    Builder builder(std::move(fields.path), std::move(fields.name), type);
    builder.setCategory(fields.category);
    builder.setSize(fields.size);
    builder.setDates(fields.created, fields.modified, fields.accessed.value_or(QDateTime()),
                     fields.added.value_or(QDateTime()));
    builder.setLastUsed(fields.lastUsed.value_or(QDateTime()));
    builder.setTags(std::move(fields.tags));
    builder.setWhereFrom(std::move(fields.whereFrom));
    if (fields.sourceName)
        builder.setSourceName(std::move(*fields.sourceName));
    builder.setScreenshot(fields.isScreenshot);
    builder.setInDownloads(fields.isInDownloads);
    *this = builder.take();
}

FileItem::Builder::Builder(QString path, QString name, const TypeInfo *type) : m_data(new Data)
{
    m_data->path = std::move(path);
    m_data->type = type;
    // The name is the path's last component wherever a scan made the
    // record; a scan's name shares the path's characters already.
    const QString &full = m_data->path;
    const bool mayShare = !name.isEmpty() && name.size() < full.size();
    if (mayShare && name.constData() != full.constData() + (full.size() - name.size()) && full.endsWith(name))
        m_data->name = sharedTail(full, name.size());
    else
        m_data->name = std::move(name);
}

FileItem::Builder::~Builder()
{
    delete m_data;
    delete m_extras;
}

void FileItem::Builder::setDates(const QDateTime &created, const QDateTime &modified, const QDateTime &accessed,
                                 const QDateTime &added)
{
    m_data->created = created;
    m_data->modified = modified;
    m_data->accessed = accessed;
    // The same instant in another time representation would read back
    // differently: only a UTC date shared with the creation date is folded.
    m_data->addedIsCreated = added.isValid() && added.timeSpec() == Qt::UTC && created.timeSpec() == Qt::UTC
                             && added == created;
    if (added.isValid() && !m_data->addedIsCreated)
        extras().added = added;
}

void FileItem::Builder::setLastUsed(const QDateTime &lastUsed)
{
    if (lastUsed.isValid())
        extras().lastUsed = lastUsed;
}

void FileItem::Builder::setTags(QStringList tags)
{
    if (!tags.isEmpty())
        extras().tags = std::move(tags);
}

void FileItem::Builder::setWhereFrom(QStringList whereFrom)
{
    if (!whereFrom.isEmpty())
        extras().whereFrom = std::move(whereFrom);
}

void FileItem::Builder::setSourceName(QString sourceName)
{
    if (!sourceName.isNull())
        extras().sourceName = std::move(sourceName);
}

FileItem::Extras &FileItem::Builder::extras()
{
    if (!m_extras)
        m_extras = new Extras;
    return *m_extras;
}

FileItem FileItem::Builder::take()
{
    m_data->extras.reset(std::exchange(m_extras, nullptr));
    return FileItem(std::exchange(m_data, nullptr));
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
