#include "Vantrello/cleanup/CleanupTrashCheck.h"

#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/FileStat.h"

#include <QFile>

#include <fcntl.h>

CleanupTrashCheck::CleanupTrashCheck(const QList<CleanupCard> &cards)
    : m_downloadsPrefix(downloadsPrefix())
{
    for (const CleanupCard &card : cards) {
        for (const FileItem &item : card.items) {
            const QString &path = item.path();
            auto shown = m_shown.find(path);
            if (shown == m_shown.end()) {
                m_paths.append(path);
                shown = m_shown.insert(path, {identityOf(path), {}, {}});
            }
            shown->cardIds.append(card.id);
            shown->cardTitles.append(card.title);
        }
    }
}

QString CleanupTrashCheck::reasonToStay(const QString &path) const
{
    static const QString changed = QStringLiteral("It changed since it was shown.");
    const auto shown = m_shown.constFind(path);
    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity)
        return QStringLiteral("It no longer exists.");
    const std::optional<FileStat> stat = statAt(AT_FDCWD, QFile::encodeName(path).constData());
    if (shown == m_shown.cend() || !shown->identity || !stat)
        return changed;
    // The record the scan would make of the file now, by the same rules.
    FileItem now = buildFileItem(path, *stat, false, m_downloadsPrefix);
    if (stat->type == FileStat::Type::directory && isPackageKeptAsFile(now.ext()))
        now = buildFileItem(path, *stat, true, m_downloadsPrefix);
    const QDateTime moment = QDateTime::currentDateTimeUtc();
    bool meetsACard = false;
    for (const QString &id : shown->cardIds) {
        // The card's rule reads the space the file takes on disk; an "empty"
        // file must also be empty to read (a sparse file takes none).
        if (id == QLatin1String("empty") && stat->fileSize != 0)
            continue;
        meetsACard = meetsACard || meetsCardRule(id, now, moment);
    }
    if (!meetsACard)
        return QStringLiteral("It no longer belongs in \"%1\".").arg(shown->cardTitles.join(QStringLiteral("\", \"")));
    // Still on its card, but not the file the user agreed to.
    return identity->unchanged(*shown->identity) ? QString() : changed;
}
