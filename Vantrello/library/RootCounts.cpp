#include "Vantrello/library/RootCounts.h"

#include "Vantrello/library/FolderScan.h"

QHash<QString, int> countItemsPerRoot(const QList<FileItem> &items, const QStringList &roots)
{
    QStringList keys;
    QStringList prefixes;
    for (const QString &root : roots) {
        const QString key = rootKey(root);
        keys.append(key);
        // "/" as a root is its own prefix; every other key gains the slash
        // so that ~/Docs does not claim ~/Documents.
        prefixes.append(key.endsWith(u'/') ? key : key + u'/');
    }
    QList<int> counts(keys.size(), 0);
    for (const FileItem &item : items) {
        for (qsizetype i = 0; i < prefixes.size(); ++i) {
            if (item.path().startsWith(prefixes[i])) {
                ++counts[i];
                break;
            }
        }
    }
    QHash<QString, int> result;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The same folder given twice counts once, under its first position.
        if (counts[i] > 0)
            result.insert(keys[i], counts[i]);
    }
    return result;
}
