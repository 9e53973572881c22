#pragma once

#include "Vantrello/cleanup/CleanupCards.h"
#include "Vantrello/platform/FileIdentity.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The last look before files of clean-up cards go to the Trash. The cards
// were built from a scan that may be hours old, and the user agreed to the
// files as they were shown: each file must still be the file it was then
// (device, inode, length, modification and change time, as recorded when
// this check was made), and still meet the rule of a card it was shown on,
// judged from a fresh look at the disk at the moment it moves (an empty file
// that received bytes is no longer an empty file).
//
// Made on the main thread when the files are shown for the move (one statx
// per file); asked from the thread that moves them.
class CleanupTrashCheck
{
public:
    explicit CleanupTrashCheck(const QList<CleanupCard> &cards);

    // The files shown, card after card and within a card in its order, each
    // once (a file on two cards is one file to move).
    const QStringList &paths() const { return m_paths; }

    // Empty when `path` may go; else why it stays. A path that was not shown
    // always stays.
    QString reasonToStay(const QString &path) const;

private:
    struct Shown
    {
        std::optional<FileIdentity> identity;
        QStringList cardIds;
        QStringList cardTitles;
    };

    QStringList m_paths;
    QHash<QString, Shown> m_shown;
    QString m_downloadsPrefix;
};
