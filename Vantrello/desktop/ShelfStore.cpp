#include "Vantrello/desktop/ShelfStore.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Defaults.h"

#include <QCoreApplication>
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

// Fewer removals than this are made in place in the stored form; more make
// it again from the list.
constexpr qsizetype kRemovalsInPlace = 16;

// Folds the record of additions that earlier versions appended beside the
// settings file (each path in UTF-8 ended by a NUL byte, the last one
// possibly cut short by a kill) into "shelfItems", then removes it; kept
// when the settings could not be written, so nothing the user added is lost.
void foldOldAdditions(Defaults &defaults)
{
    QFile file(QFileInfo(defaults.filePath()).absolutePath() + QStringLiteral("/shelf-additions"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray record = file.read(kLongestRecord);
    file.close();
    QStringList paths = defaults.stringListValue(kShelfItems);
    QSet<QString> seen(paths.cbegin(), paths.cend());
    qsizetype start = 0;
    for (qsizetype end = record.indexOf('\0'); end >= 0; start = end + 1, end = record.indexOf('\0', start)) {
        const QString path = QString::fromUtf8(record.constData() + start, end - start);
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.append(path);
        }
    }
    // Waited for: the record goes only once its paths are on disk. Once,
    // after an update.
    defaults.setValue(kShelfItems, QJsonArray::fromStringList(paths));
    if (defaults.flush())
        file.remove();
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
{
    foldOldAdditions(defaults);
    for (const QString &path : defaults.stringListValue(kShelfItems)) {
        if (exists(path))
            m_urls.append(path);
    }
    setOnShelf();
    m_stored = QJsonArray::fromStringList(m_urls);
    m_coalescing.setSingleShot(true);
    connect(&m_coalescing, &QTimer::timeout, this, &ShelfStore::storeIfPending);
    // Adds still waiting for their write are stored when the program quits.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ShelfStore::storeIfPending);
}

void ShelfStore::setUrls(const QStringList &urls)
{
    if (urls == m_urls)
        return;
    m_urls = urls;
    setOnShelf();
    m_stored = QJsonArray::fromStringList(m_urls);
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
    storeSoon();
}

void ShelfStore::storeSoon()
{
    m_writePending = true;
    // Stored in the next turn of the event loop, not in the one that changed
    // the list: a drop of thousands of files has work enough of its own there.
    if (!m_coalescing.isActive())
        m_coalescing.start(std::chrono::milliseconds(0));
}

void ShelfStore::storeIfPending()
{
    if (!m_writePending)
        return;
    persist();
    // Adds that keep coming are stored once per interval.
    m_coalescing.start(kCoalescing);
}

void ShelfStore::remove(const QString &path)
{
    removeWhere([&path](const QString &entry) { return entry == path; });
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
            const bool dropped = removeWhere([&missing](const QString &path) { return missing.contains(path); });
            if (dropped)
                setOnShelf();
            Q_EMIT urlsChanged();
            if (dropped)
                persist();
        });
}

void ShelfStore::storeAppended()
{
    for (qsizetype index = m_stored.size(); index < m_urls.size(); ++index)
        m_stored.append(m_urls.at(index));
}

bool ShelfStore::removeWhere(const std::function<bool(const QString &)> &drop)
{
    storeAppended();
    QList<qsizetype> dropped;
    for (qsizetype index = 0; index < m_urls.size(); ++index) {
        if (drop(m_urls.at(index)))
            dropped.append(index);
    }
    if (dropped.size() > kRemovalsInPlace) {
        m_urls.removeIf(drop);
        m_stored = QJsonArray::fromStringList(m_urls);
        return true;
    }
    for (auto index = dropped.crbegin(); index != dropped.crend(); ++index) {
        m_urls.removeAt(*index);
        m_stored.removeAt(*index);
    }
    return !dropped.isEmpty();
}

void ShelfStore::persist()
{
    m_writePending = false;
    storeAppended();
    m_defaults.setValue(kShelfItems, m_stored);
}
