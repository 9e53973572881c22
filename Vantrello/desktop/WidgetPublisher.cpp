#include "Vantrello/desktop/WidgetPublisher.h"

#include "Vantrello/library/LibrarySnapshot.h"
#include "Vantrello/platform/Background.h"
#include "shared/SharedData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

constexpr QFileDevice::Permissions kFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

void makeFolder(const QString &path)
{
    // The container and its "thumbs" folder are ours: only the user reads
    // them. The folders above (~/.local/share) are shared and left as they are.
    const QString container = QFileInfo(path).absolutePath();
    QDir().mkpath(QFileInfo(container).absolutePath());
    QDir().mkdir(container, kFolderPermissions);
    QDir().mkdir(path, kFolderPermissions);
}

bool writeThumbnail(const QImage &image, const QString &target)
{
    // Created exclusively: an overlapping publish that wrote it first wins.
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (image.save(&file, "PNG") && file.flush())
        return true;
    file.close();
    file.remove();
    return false;
}

SharedData::Download download(const FileItem &item, const std::optional<QString> &thumb)
{
    SharedData::Download entry;
    entry.name = item.name();
    if (item.ext() == QLatin1String("app"))
        entry.name.chop(4);
    entry.path = item.path();
    entry.source = item.sourceName();
    entry.added = item.added().value_or(item.modified());
    entry.thumb = thumb;
    return entry;
}

// Makes the thumbnail of each captured file that has none yet, in order,
// and gives the files' records; the names of their thumbnails in `keep`.
QList<SharedData::Download> thumbnailedDownloads(const QDir &thumbs, const QList<FileItem> &captured,
                                                 const WidgetPublisher::Thumbnailer &thumbnailer,
                                                 QSet<QString> &keep)
{
    QList<SharedData::Download> downloads;
    for (const FileItem &item : captured) {
        const QString name = thumbFileName(item.path());
        keep.insert(name);
        const QString target = thumbs.filePath(name);
        // A thumbnail once made is kept while its file stays among the
        // newest: names depend only on the path.
        if (!QFileInfo::exists(target)) {
            const QImage image = thumbnailer(item.path());
            if (!image.isNull())
                writeThumbnail(image, target);
        }
        downloads.append(download(item, QFileInfo::exists(target) ? std::optional<QString>(name) : std::nullopt));
    }
    return downloads;
}

// Whatever else is in the folder goes, whoever put it there.
void removeAllBut(const QDir &thumbs, const QSet<QString> &keep)
{
    const QStringList entries = thumbs.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (keep.contains(entry))
            continue;
        const QString path = thumbs.filePath(entry);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

// The work of a request once its wait is over: the thumbnails of the
// captured files, nothing else in their folder, and the record beside it.
// Failures are passed over; the record is written whatever happened before.
void publishWidgetData(const QString &thumbsFolder, const QList<FileItem> &captured, qint64 reclaimableBytes,
                       qint64 itemCount, qint64 totalSize, const WidgetPublisher::Thumbnailer &thumbnailer)
{
    makeFolder(thumbsFolder);
    const QDir thumbs(thumbsFolder);
    QSet<QString> keep;
    SharedData data;
    data.downloads = thumbnailedDownloads(thumbs, captured, thumbnailer, keep);
    removeAllBut(thumbs, keep);
    data.reclaimable = reclaimableBytes;
    data.fileCount = itemCount;
    data.totalSize = totalSize;
    data.updated = QDateTime::currentDateTimeUtc();
    // The widget program watches this file and reads it again when it
    // changes, so no further signal to it is needed.
    SharedData::write(data);
}

} // namespace

QString thumbFileName(const QString &path)
{
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.first(10).toHex()) + QStringLiteral(".png");
}

WidgetPublisher::WidgetPublisher(std::chrono::milliseconds delay, Thumbnailer thumbnailer, QObject *parent)
    : QObject(parent)
    , m_pending(delay)
    , m_thumbnailer(std::move(thumbnailer))
{
}

void WidgetPublisher::schedule(Request request)
{
    // Cancellation is looked at only once the wait is over: a publish that
    // has begun runs to its end.
    m_pending.request([this, request = std::move(request)](const CancellationToken &) {
        runInBackground(TaskPriority::Utility, this,
                        [request, thumbnailer = m_thumbnailer] {
                            publishWidgetData(request.thumbsFolder, request.downloads, request.reclaimable,
                                              request.fileCount, request.totalSize, thumbnailer);
                        },
                        [this] { Q_EMIT published(); });
    });
}

void scheduleWidgetUpdate(WidgetPublisher &publisher, const LibrarySnapshot &snapshot, qint64 reclaimableBytes)
{
    const std::optional<QString> thumbs = SharedData::thumbsFolderPath();
    if (!thumbs)
        return;
    WidgetPublisher::Request request;
    request.thumbsFolder = *thumbs;
    request.downloads = snapshot.recentDownloads().first(std::min<qsizetype>(8, snapshot.recentDownloads().size()));
    request.reclaimable = reclaimableBytes;
    request.fileCount = snapshot.items().size();
    request.totalSize = snapshot.totalSize();
    publisher.schedule(std::move(request));
}
