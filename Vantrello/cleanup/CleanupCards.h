#pragma once

#include "Vantrello/library/FileItem.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

// One suggestion of files the user could move to the Trash. Identified by
// `id` ("installers", "forgotten", "screenshots", "videos", "apps",
// "extracted", "empty"); `symbol` is a system symbol name, `color` one of the
// standard named colours. `items` is never empty and is ordered largest
// first (equal sizes in library order).
struct CleanupCard
{
    QString id;
    QString title;
    QString detail;
    QString symbol;
    QColor color;
    QList<FileItem> items;
};

// The clean-up cards of the library's items (in snapshot order) at the moment
// `now`: at most seven, always in the order installers, forgotten,
// screenshots, videos, apps, extracted, empty, each present only when it
// selects at least one item. An item may stand on several cards.
//
// Pure apart from two reads of the disk: whether a folder named like an
// archive (without its extension) sits next to it holding every file the
// archive lists, by path and size, and the identifier of an application
// unused for over 180 days. The archive's index is read, nothing is
// unpacked; an archive that cannot be listed within bounded entries, bytes
// and time stays off the card; an archive unchanged since it was last listed
// is not read again, while the folder is looked at anew every time. Changes
// nothing. Safe from any thread; meant for a background task (seven passes
// over the items, a listing per archive beside a folder).
QList<CleanupCard> buildCleanupCards(const QList<FileItem> &items, const QDateTime &now);

// Whether `item` belongs on the card `cardId` at the moment `now`, by the rule
// that builds that card (with the same two reads of the disk). False for an
// unknown id. Safe from any thread; not for the main thread (an archive's
// listing).
bool meetsCardRule(const QString &cardId, const FileItem &item, const QDateTime &now);
