/*
 * Gathers candidate folders in a fixed order, then keeps those that are directories now, each path
 * once.
 */
#include "Vantrello/library/DefaultRoots.h"

#include "Vantrello/platform/UserFolders.h"

#include <QFileInfo>

QStringList defaultRoots()
{
    QStringList candidates;
    for (UserFolder folder : {UserFolder::Desktop, UserFolder::Documents, UserFolder::Downloads,
                              UserFolder::Pictures, UserFolder::Videos, UserFolder::Music})
        candidates.append(userFolderPath(folder));
    candidates.append(homePath() + QStringLiteral("/Applications"));
    candidates.append(QStringLiteral("/Applications"));

    QStringList roots;
    for (const QString &path : std::as_const(candidates)) {
        // Two user folders may be set to the same path, which then stays at its first position
        // only. Paths are compared as text.
        if (!path.isEmpty() && QFileInfo(path).isDir() && !roots.contains(path))
            roots.append(path);
    }
    return roots;
}
