/*
 * Decides by string prefix whether a real path lies under one of a set of folders, against a list
 * that the first admits() call fills and later calls only read.
 */
#include "Vantrello/platform/ReadScope.h"

#include <QFile>

#include <climits>
#include <cstdlib>
#include <mutex>

struct ReadScope::State
{
    QStringList folders;
    std::once_flag resolved;
    QStringList realFolders; // each ending in "/"
};

ReadScope::ReadScope() = default;

ReadScope::ReadScope(const QStringList &folders)
    : m_state(std::make_shared<State>())
{
    m_state->folders = folders;
}

bool ReadScope::isLimited() const
{
    return m_state != nullptr;
}

bool ReadScope::admits(const QString &realPath) const
{
    if (!m_state)
        return true;
    // Concurrent first callers wait here until the list is complete, so the loop below needs no
    // lock.
    std::call_once(m_state->resolved, [state = m_state.get()] {
        for (const QString &folder : std::as_const(state->folders)) {
            char resolved[PATH_MAX];
            if (folder.isEmpty() || !::realpath(QFile::encodeName(folder).constData(), resolved))
                continue;
            QString real = QFile::decodeName(resolved);
            // Without the closing slash, /data/doc would also admit /data/documents/x; the root
            // already ends in one.
            if (!real.endsWith(QLatin1Char('/')))
                real += QLatin1Char('/');
            state->realFolders.append(real);
        }
    });
    for (const QString &folder : std::as_const(m_state->realFolders)) {
        if (realPath.startsWith(folder))
            return true;
    }
    return false;
}
