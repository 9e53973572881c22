#include "Vantrello/cleanup/CleanupCards.h"

#include "Vantrello/cleanup/ApplicationIdentifier.h"
#include "Vantrello/library/InstallerTypes.h"
#include "Vantrello/platform/ArchiveListing.h"
#include "Vantrello/platform/FileIdentity.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <optional>

namespace {

constexpr qint64 kDay = 24 * 60 * 60; // seconds
constexpr qint64 kWeek = 7 * kDay;
constexpr qint64 kThirtyDays = 30 * kDay;
constexpr qint64 kSixtyDays = 60 * kDay;
constexpr qint64 kHalfYear = 180 * kDay;
constexpr qint64 kLargeVideoBytes = 500 * 1000 * 1000;

bool isInstallerExtension(const QString &ext)
{
    return ext == QLatin1String("dmg") || ext == QLatin1String("pkg") || ext == QLatin1String("mpkg")
        || ext == QLatin1String("xip") || platformInstallerExtensions().contains(ext);
}

bool isExtractableExtension(const QString &ext)
{
    static const QStringList extensions = {
        QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z"),
        QStringLiteral("tar"), QStringLiteral("tgz"), QStringLiteral("gz"),
    };
    return extensions.contains(ext);
}

// The listing of an archive, taken again only when the archive changed: the
// cards are rebuilt after every scan, and a large compressed tar costs
// seconds to read through (or to find unlistable) each time. Bounded; shared
// by the card builds and the checks before a move, on any thread.
std::optional<QList<ArchiveFile>> archiveFiles(const QString &path)
{
    struct Listed
    {
        FileIdentity identity;
        std::optional<QList<ArchiveFile>> files;
    };
    static QMutex mutex;
    static QHash<QString, Listed> listed;
    constexpr qsizetype kMaxListed = 1000;

    // Taken before the listing: an archive written meanwhile has another
    // identity by the next look, and is listed again then.
    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity || identity->type != FileIdentity::Type::regular)
        return std::nullopt;
    {
        const QMutexLocker lock(&mutex);
        const auto known = listed.constFind(path);
        if (known != listed.cend() && known->identity.unchanged(*identity))
            return known->files;
    }
    std::optional<QList<ArchiveFile>> files = listArchiveFiles(path);
    const QMutexLocker lock(&mutex);
    if (listed.size() >= kMaxListed)
        listed.clear();
    listed.insert(path, {*identity, files});
    return files;
}

// Whether the archive's content exists in `folder`, so that trashing the
// archive loses nothing: the folder holds every regular file the archive
// lists, by path and size. Unpacking an archive whose entries all lie in one
// top folder named like the archive gives that folder without a second level
// (photos.zip holding photos/a.jpg gives photos/a.jpg); other unpackers nest
// it all the same, so both are looked for. An archive that cannot be listed
// is never taken for unpacked.
bool isUnpackedBeside(const QString &archivePath, const QString &folder)
{
    // The listing reads the archive; a missing folder needs no listing.
    if (!QFileInfo(folder).isDir())
        return false;
    const std::optional<QList<ArchiveFile>> files = archiveFiles(archivePath);
    if (!files)
        return false;
    if (folderHoldsFiles(folder, *files))
        return true;
    const QString top = QFileInfo(folder).fileName() + u'/';
    QList<ArchiveFile> inside;
    for (const ArchiveFile &file : *files) {
        if (!file.path.startsWith(top))
            return false;
        inside.append({file.path.mid(top.size()), file.size});
    }
    return !inside.isEmpty() && folderHoldsFiles(folder, inside);
}

// The latest of a date and optional dates; an absent date never wins, as if
// it lay in the distant past.
QDateTime latest(QDateTime date, std::initializer_list<std::optional<QDateTime>> optionals)
{
    for (const std::optional<QDateTime> &other : optionals) {
        if (other && *other > date)
            date = *other;
    }
    return date;
}

struct Rules
{
    QDateTime now;

    // Strictly older: an age equal to the limit, or a date after `now`,
    // does not qualify.
    bool olderThan(const QDateTime &date, qint64 seconds) const
    {
        return date.isValid() && date.msecsTo(now) > seconds * 1000;
    }

    bool installer(const FileItem &item) const
    {
        return isInstallerExtension(item.ext()) && olderThan(latest(item.modified(), {item.added()}), kWeek);
    }

    bool forgotten(const FileItem &item) const
    {
        return item.isInDownloads() && !isInstallerExtension(item.ext())
            && olderThan(latest(item.modified(), {item.accessed(), item.added()}), kSixtyDays);
    }

    bool screenshot(const FileItem &item) const
    {
        return item.isScreenshot() && olderThan(item.created(), kThirtyDays);
    }

    bool video(const FileItem &item) const
    {
        return item.category() == FileCategory::videos && item.size() > kLargeVideoBytes
            && olderThan(item.modified(), kHalfYear);
    }

    bool unusedApp(const FileItem &item) const
    {
        const std::optional<QDateTime> lastUsed = item.lastUsed();
        if (item.category() != FileCategory::apps || !lastUsed || !olderThan(*lastUsed, kHalfYear))
            return false;
        // The system's own applications are not the user's to clean up.
        return !applicationIdentifier(item.path()).startsWith(QLatin1String("com.apple."));
    }

    bool extracted(const FileItem &item) const
    {
        const QString &ext = item.ext();
        if (!isExtractableExtension(ext))
            return false;
        const QString &path = item.path();
        // The name ends in "." and the extension in any case; anything else
        // is not a name this rule can strip.
        if (!path.endsWith(u'.' + ext, Qt::CaseInsensitive))
            return false;
        // Asked of the disk at every build: the folder may have been removed
        // or emptied since the last one.
        return isUnpackedBeside(path, path.chopped(ext.size() + 1));
    }

    bool empty(const FileItem &item) const
    {
        return item.size() == 0 && item.category() != FileCategory::apps;
    }
};

struct CardKind
{
    const char *id;
    const char *title;
    const char *detail;
    const char *symbol;
    QRgb color; // standard named colours, light appearance
    bool (Rules::*belongs)(const FileItem &) const;
};

// In the order the cards are shown.
constexpr CardKind kCardKinds[] = {
    {"installers", "Old installers", "Disk images and packages you've probably already installed.",
     "shippingbox", 0xFF9500 /* orange */, &Rules::installer},
    {"forgotten", "Forgotten downloads", "In Downloads for over 60 days and not opened since.",
     "tray.and.arrow.down", 0x007AFF /* blue */, &Rules::forgotten},
    {"screenshots", "Old screenshots",
     "Screenshots older than 30 days. Their text stays searchable until you empty the Trash.",
     "camera.viewfinder", 0xFF2D55 /* pink */, &Rules::screenshot},
    {"videos", "Large old videos", "Videos over 500 MB that haven't changed in 6 months.", "film.stack",
     0xAF52DE /* purple */, &Rules::video},
    {"apps", "Unused apps", "Apps you haven't opened in 6 months.", "app.dashed", 0x30B0C7 /* teal */,
     &Rules::unusedApp},
    {"extracted", "Already-unzipped archives", "Zip files sitting next to the folder they were extracted into.",
     "doc.zipper", 0xA2845E /* brown */, &Rules::extracted},
    {"empty", "Empty files", "Zero-byte files left behind by failed downloads or apps.", "doc",
     0x8E8E93 /* gray */, &Rules::empty},
};

} // namespace

QList<CleanupCard> buildCleanupCards(const QList<FileItem> &items, const QDateTime &now)
{
    const Rules rules{now};
    QList<CleanupCard> cards;
    for (const CardKind &kind : kCardKinds) {
        QList<FileItem> selected;
        for (const FileItem &item : items) {
            if ((rules.*kind.belongs)(item))
                selected.append(item);
        }
        if (selected.isEmpty())
            continue;
        std::stable_sort(selected.begin(), selected.end(),
                         [](const FileItem &a, const FileItem &b) { return a.size() > b.size(); });
        cards.append({QString::fromUtf8(kind.id), QString::fromUtf8(kind.title), QString::fromUtf8(kind.detail),
                      QString::fromUtf8(kind.symbol), QColor(kind.color), selected});
    }
    return cards;
}

bool meetsCardRule(const QString &cardId, const FileItem &item, const QDateTime &now)
{
    const Rules rules{now};
    for (const CardKind &kind : kCardKinds) {
        if (cardId == QLatin1String(kind.id))
            return (rules.*kind.belongs)(item);
    }
    return false;
}
