#include "Vantrello/desktop/ShelfStore.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Defaults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace {

const QString kShelfItems = QStringLiteral("shelfItems");
// More than any shelf a person fills; a record beyond it is read this far.
constexpr qint64 kLongestRecord = 64 * 1024 * 1024;

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

QString additionsPath(const Defaults &defaults)
{
    return QFileInfo(defaults.filePath()).absolutePath() + QStringLiteral("/shelf-additions");
}

} // namespace

ShelfStore &ShelfStore::shared()
{
    static ShelfStore *const store = new ShelfStore(Defaults::shared());
    return *store;
}

ShelfStore::ShelfStore(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_additionsPath(additionsPath(defaults))
{
    for (const QString &path : storedPaths(defaults)) {
        if (exists(path))
            m_urls.append(path);
    }
    setOnShelf();
}

QStringList ShelfStore::storedPaths(const Defaults &defaults)
{
    QStringList paths = defaults.stringListValue(kShelfItems);
    QFile file(additionsPath(defaults));
    if (!file.open(QIODevice::ReadOnly))
        return paths;
    const QByteArray record = file.read(kLongestRecord);
    // A record is added only when its path is not on the shelf; one that is
    // (a kill between writing "shelfItems" and removing the record) is
    // there once.
    QSet<QString> seen(paths.cbegin(), paths.cend());
    qsizetype start = 0;
    for (qsizetype end = record.indexOf('\0'); end >= 0; start = end + 1, end = record.indexOf('\0', start)) {
        const QString path = QString::fromUtf8(record.constData() + start, end - start);
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.append(path);
        }
    }
    return paths;
}

void ShelfStore::setUrls(const QStringList &urls)
{
    if (urls == m_urls)
        return;
    m_urls = urls;
    setOnShelf();
    Q_EMIT urlsChanged();
}

void ShelfStore::setOnShelf()
{
    m_onShelf = QSet<QString>(m_urls.cbegin(), m_urls.cend());
}

void ShelfStore::add(const QStringList &paths)
{
    // The set of what is on the shelf keeps a drop of thousands of files
    // linear, and observers hear of the whole batch once: a view that
    // followed each path would do the batch's work once per path.
    QStringList appended;
    for (const QString &path : paths) {
        if (m_onShelf.contains(path))
            continue;
        m_onShelf.insert(path);
        appended.append(path);
    }
    m_urls.append(appended);
    if (!appended.isEmpty())
        Q_EMIT urlsChanged();
    if (!record(appended))
        persist();
}

bool ShelfStore::record(const QStringList &paths) const
{
    if (paths.isEmpty())
        return true;
    QByteArray bytes;
    for (const QString &path : paths) {
        // A NUL would end the path early; no file has one in its path.
        if (path.contains(QChar(0)))
            return false;
        bytes += path.toUtf8();
        bytes += '\0';
    }
    // One write, unbuffered: the bytes are the kernel's before add()
    // returns, and a record cut short loses only its last path.
    QFile file(m_additionsPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner)
           && file.write(bytes) == bytes.size();
}

void ShelfStore::remove(const QString &path)
{
    m_urls.removeAll(path);
    m_onShelf.remove(path);
    Q_EMIT urlsChanged();
    persist();
}

void ShelfStore::pruneMissing()
{
    // One look at the disk per entry: thousands of them, or a folder on a
    // slow or hung mount, must not hold up the window.
    runInBackground(
        TaskPriority::UserInitiated, this,
        [paths = m_urls] {
            QSet<QString> missing;
            for (const QString &path : paths) {
                if (!exists(path))
                    missing.insert(path);
            }
            return missing;
        },
        [this](const QSet<QString> &missing) {
            const qsizetype before = m_urls.size();
            m_urls.removeIf([&missing](const QString &path) { return missing.contains(path); });
            if (m_urls.size() != before)
                setOnShelf();
            Q_EMIT urlsChanged();
            if (m_urls.size() != before)
                persist();
        });
}

void ShelfStore::persist()
{
    // The record's paths are in the list now; removed after the write, so a
    // kill in between keeps them.
    m_defaults.setValue(kShelfItems, QJsonArray::fromStringList(m_urls));
    if (m_defaults.flush())
        QFile::remove(m_additionsPath);
}
