#include "Vantrello/desktop/ShelfStore.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Defaults.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

namespace {

const QString kShelfItems = QStringLiteral("shelfItems");

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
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
    for (const QString &path : defaults.stringListValue(kShelfItems)) {
        if (exists(path))
            m_urls.append(path);
    }
}

void ShelfStore::setUrls(const QStringList &urls)
{
    if (urls == m_urls)
        return;
    m_urls = urls;
    Q_EMIT urlsChanged();
}

void ShelfStore::add(const QStringList &paths)
{
    // A set of what is on the shelf keeps a drop of thousands of files
    // linear, and observers hear of the whole batch once: a view that
    // followed each path would do the batch's work once per path.
    QSet<QString> onShelf(m_urls.cbegin(), m_urls.cend());
    const qsizetype before = m_urls.size();
    for (const QString &path : paths) {
        if (onShelf.contains(path))
            continue;
        onShelf.insert(path);
        m_urls.append(path);
    }
    if (m_urls.size() != before)
        Q_EMIT urlsChanged();
    persist();
}

void ShelfStore::remove(const QString &path)
{
    m_urls.removeAll(path);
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
            Q_EMIT urlsChanged();
            if (m_urls.size() != before)
                persist();
        });
}

void ShelfStore::persist()
{
    m_defaults.setValue(kShelfItems, QJsonArray::fromStringList(m_urls));
}
