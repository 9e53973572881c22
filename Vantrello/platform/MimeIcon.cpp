#include "Vantrello/platform/MimeIcon.h"

#include "Vantrello/platform/PoolWait.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>

namespace {

// A sheet of paper with a folded corner: the picture for a type the theme
// has no icon for.
QImage documentPicture(int pixelSize)
{
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = pixelSize;
    const qreal left = side * 0.2, right = side * 0.8, top = side * 0.08, bottom = side * 0.92;
    const qreal fold = side * 0.18;
    QPainterPath sheet;
    sheet.moveTo(left, top);
    sheet.lineTo(right - fold, top);
    sheet.lineTo(right, top + fold);
    sheet.lineTo(right, bottom);
    sheet.lineTo(left, bottom);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0x8E, 0x8E, 0x93), qMax(1.0, side / 48)));
    painter.setBrush(QColor(0xF2, 0xF2, 0xF7));
    painter.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold);
    corner.lineTo(right, top + fold);
    painter.setBrush(QColor(0xD1, 0xD1, 0xD6));
    painter.drawPath(corner);
    return image;
}

QImage themeIcon(const QMimeType &type, int pixelSize)
{
    for (const QString &name : {type.iconName(), type.genericIconName()}) {
        if (name.isEmpty() || !QIcon::hasThemeIcon(name))
            continue;
        const QImage image = QIcon::fromTheme(name).pixmap(QSize(pixelSize, pixelSize)).toImage();
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace

QImage mimeIconImage(const QString &path, int pixelSize)
{
    pixelSize = qMax(1, pixelSize);
    static const QMimeDatabase database;
    const QMimeType type = QFileInfo(path).isDir() ? database.mimeTypeForName(QStringLiteral("inode/directory"))
                                                    : database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QString key = type.name() + QLatin1Char('#') + QString::number(pixelSize);

    // The icon loader keeps global state of its own, so look-ups are done one
    // at a time; the few images per type and size are kept for the run. The
    // holder paints, which may wait on the pool.
    static QMutex lock;
    static QHash<QString, QImage> images;
    if (!lock.tryLock())
        waitOutsideThePool([] { lock.lock(); });
    const std::unique_lock<QMutex> locker(lock, std::adopt_lock);
    if (const auto found = images.constFind(key); found != images.cend())
        return *found;
    QImage image;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        image = themeIcon(type, pixelSize);
    if (image.isNull())
        image = documentPicture(pixelSize);
    images.insert(key, image);
    return image;
}

void installIconThemeFallbacks()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths.append(icons);
    }
    // Each change of the icon settings makes every icon look itself up again.
    if (paths != QIcon::themeSearchPaths())
        QIcon::setThemeSearchPaths(paths);
    // "hicolor" is what Qt reports outside a desktop session: the base theme
    // that holds almost no icons of its own.
    const auto unset = [](const QString &name) { return name.isEmpty() || name == QLatin1String("hicolor"); };
    const auto installed = [&paths](const QString &theme) {
        return std::any_of(paths.cbegin(), paths.cend(), [&theme](const QString &path) {
            return QFileInfo::exists(path + QLatin1Char('/') + theme + QStringLiteral("/index.theme"));
        });
    };
    // Breeze has an icon for nearly every symbol the views show; it fills in
    // the names the user's theme lacks. Without Breeze, Adwaita does what it
    // can.
    for (const QString &theme : {QStringLiteral("breeze"), QStringLiteral("Adwaita")}) {
        if (!installed(theme))
            continue;
        if (QIcon::fallbackThemeName() != theme) {
            QIcon::setFallbackThemeName(theme);
            // A theme already asked for an icon (the window icon, a platform
            // theme's own look-ups) keeps the fallbacks it was read with;
            // setting the search path again makes every theme be read anew.
            QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
        }
        // Without a theme of the platform's, the icon loader looks nowhere,
        // not even in the fallback theme; the installed theme stands in.
        if (unset(QIcon::themeName()))
            QIcon::setThemeName(theme);
        break;
    }
}
