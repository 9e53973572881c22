/*
 * Looks up when a local file was last used, from a parsed copy of the recently-used list held in
 * one process-wide cache. RecentlyUsed::current() locks the cache, stats the list and parses it
 * only if that version differs from the cached one. The resulting map is never changed afterwards:
 * the cache and the snapshots share it by pointer, so dateOf takes no lock, and an older snapshot
 * keeps its own map when a newer one replaces it in the cache. Paths go through QDir::cleanPath
 * both when stored and when looked up, so that the two spellings match.
 */
#include "Vantrello/platform/LastUsed.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include <sys/stat.h>

namespace {

// What identifies one version of the list. The inode is part of it because
// the list is normally replaced by renaming a new file over it, which can
// keep size and (coarse) modification time.
struct ListVersion
{
    QString path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeSec = 0;
    qint64 mtimeNsec = 0;

    bool operator==(const ListVersion &) const = default;
};

ListVersion currentVersion()
{
    ListVersion version;
    version.path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                   + QLatin1String("/recently-used.xbel");
    struct stat st;
    // With no regular file there, the fields below keep their zeros, so two looks at a missing
    // list compare equal and the cached empty map stays in use.
    if (stat(QFile::encodeName(version.path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        version.exists = true;
        version.device = st.st_dev;
        version.inode = st.st_ino;
        version.size = st.st_size;
        version.mtimeSec = st.st_mtim.tv_sec;
        version.mtimeNsec = st.st_mtim.tv_nsec;
    }
    return version;
}

QDateTime parseDate(QStringView text)
{
    const QDateTime date = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    return date.isValid() ? date.toUTC() : QDateTime();
}

// Local file path -> latest use. Empty when the list is malformed: a half-read
// list could tell an old date for a file whose newer entry was cut off.
QHash<QString, QDateTime> parseList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QDateTime> dates;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement
            || reader.name() != QLatin1String("bookmark"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QUrl url(attributes.value(QLatin1String("href")).toString());
        if (!url.isLocalFile())
            continue;
        const QDateTime visited = parseDate(attributes.value(QLatin1String("visited")));
        const QDateTime modified = parseDate(attributes.value(QLatin1String("modified")));
        // Visited 10:00 and modified 09:00 give 10:00; if only one is valid, that one is taken,
        // and if neither is, the bookmark is skipped.
        const QDateTime latest = visited.isValid() && (!modified.isValid() || visited > modified)
                               ? visited
                               : modified;
        if (!latest.isValid())
            continue;
        const QString filePath = QDir::cleanPath(url.toLocalFile());
        // A new path gets a null date here, which the next check fills at once; a repeated path
        // keeps its latest date.
        QDateTime &known = dates[filePath];
        if (!known.isValid() || latest > known)
            known = latest;
    }
    if (reader.hasError())
        return {};
    return dates;
}

struct RecentlyUsedCache
{
    QMutex mutex;
    std::optional<ListVersion> version;
    std::shared_ptr<const QHash<QString, QDateTime>> dates;
};

RecentlyUsedCache &cache()
{
    static RecentlyUsedCache instance;
    return instance;
}

} // namespace

RecentlyUsed RecentlyUsed::current()
{
    RecentlyUsedCache &c = cache();
    QMutexLocker locker(&c.mutex);
    // Taken before the parse: if the list is replaced in between, the older version is cached with
    // the newer dates, and the next call parses again.
    const ListVersion version = currentVersion();
    if (c.version != version) {
        c.dates = std::make_shared<const QHash<QString, QDateTime>>(
            version.exists ? parseList(version.path) : QHash<QString, QDateTime>());
        c.version = version;
    }
    RecentlyUsed list;
    list.m_dates = c.dates;
    return list;
}

std::optional<QDateTime> RecentlyUsed::dateOf(const QString &path) const
{
    if (!m_dates)
        return std::nullopt;
    const auto it = m_dates->constFind(QDir::cleanPath(path));
    if (it == m_dates->cend())
        return std::nullopt;
    return *it;
}
