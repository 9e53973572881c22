#include "Vantrello/platform/SystemThumbnails.h"

#include "Vantrello/platform/BoundedImage.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

namespace {

struct CacheFolder
{
    const char *name;
    int pixels;
};

// The cache's folders by the size of their thumbnails, smallest first.
constexpr CacheFolder kFolders[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

QByteArray fileUri(const QString &path)
{
    return QUrl::fromLocalFile(path).toEncoded();
}

// Thumbnails are small; anything larger is not one.
constexpr qint64 kMaxThumbnailBytes = 16 * 1024 * 1024;

// The tEXt chunks of a PNG file, key to value. Read here rather than through
// the image reader, which splits keys at the first ':' and so cannot give
// "Thumb::URI".
QHash<QByteArray, QByteArray> pngTexts(const QByteArray &png)
{
    QHash<QByteArray, QByteArray> texts;
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature))
        return texts;
    qsizetype offset = signature.size();
    while (offset + 12 <= png.size()) {
        const auto byte = [&](qsizetype at) { return quint32(quint8(png[at])); };
        const quint32 length = byte(offset) << 24 | byte(offset + 1) << 16 | byte(offset + 2) << 8 | byte(offset + 3);
        const QByteArray type = png.mid(offset + 4, 4);
        if (length > quint32(png.size() - offset - 12))
            break;
        if (type == "tEXt") {
            const QByteArray data = png.mid(offset + 8, length);
            const qsizetype separator = data.indexOf('\0');
            if (separator > 0)
                texts.insert(data.left(separator), data.mid(separator + 1));
        } else if (type == "IEND") {
            break;
        }
        offset += 12 + qsizetype(length);
    }
    return texts;
}

QImage readValidThumbnail(const QString &thumbnailPath, const QByteArray &uri, qint64 mtime)
{
    QFile file(thumbnailPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxThumbnailBytes)
        return {};
    const QByteArray png = file.readAll();
    // The recorded URI and modification time tell a current thumbnail from
    // one of an earlier file at the same place.
    const QHash<QByteArray, QByteArray> texts = pngTexts(png);
    if (texts.value("Thumb::URI") != uri)
        return {};
    bool ok = false;
    const qint64 recorded = texts.value("Thumb::MTime").toLongLong(&ok);
    if (!ok || recorded != mtime)
        return {};
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    return readBoundedImage(buffer, 0).image;
}

} // namespace

QString systemThumbnailName(const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash(fileUri(path), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

QImage cachedSystemThumbnail(const QString &path, int pixelSize)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const QByteArray uri = fileUri(path);
    const QString name = systemThumbnailName(path);

    // Covering sizes from the smallest up, then the smaller ones from the
    // largest down.
    QList<const CacheFolder *> order;
    for (const CacheFolder &folder : kFolders) {
        if (folder.pixels >= pixelSize)
            order.append(&folder);
    }
    for (auto it = std::rbegin(kFolders); it != std::rend(kFolders); ++it) {
        if (it->pixels < pixelSize)
            order.append(&*it);
    }
    for (const CacheFolder *folder : order) {
        const QString thumbnailPath =
            cache + QStringLiteral("/thumbnails/") + QLatin1String(folder->name) + QLatin1Char('/') + name;
        const QImage image = readValidThumbnail(thumbnailPath, uri, qint64(st.st_mtim.tv_sec));
        if (!image.isNull())
            return image;
    }
    return {};
}
