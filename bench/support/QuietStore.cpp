/*
 * Builds a library store around one folder, with a scan function that gives back an empty result
 * whatever folders it is asked for.
 */
#include "QuietStore.h"

#include <QDir>

namespace {

LibraryStore::Services quietServices(Defaults &defaults, const QString &folder)
{
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = QDir(folder).filePath(QStringLiteral("text-cache.json"));
    services.scan = [](const QStringList &) { return ScanResult{}; };
    return services;
}

} // namespace

// The store's services point at defaults, so defaults has to stay declared, and thus constructed,
// before store.
QuietStore::QuietStore(const QString &folder)
    : defaults(QDir(folder).filePath(QStringLiteral("defaults.json")))
    , store(quietServices(defaults, folder))
{
}
