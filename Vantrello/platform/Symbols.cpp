#include "Vantrello/platform/Symbols.h"

#include "Vantrello/platform/MimeIcon.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace {

const QHash<QString, QStringList> &symbolTable()
{
    static const QHash<QString, QStringList> table{
        {QStringLiteral("house"), {QStringLiteral("user-home"), QStringLiteral("go-home")}},
        {QStringLiteral("sparkles"), {QStringLiteral("tools-wizard"), QStringLiteral("starred")}},
        {QStringLiteral("apple.intelligence"), {QStringLiteral("tools-wizard"), QStringLiteral("assistant")}},
        {QStringLiteral("clock"), {QStringLiteral("document-open-recent"), QStringLiteral("appointment-soon")}},
        {QStringLiteral("hourglass"), {QStringLiteral("chronometer"), QStringLiteral("appointment-soon")}},
        {QStringLiteral("camera.viewfinder"), {QStringLiteral("camera-photo"), QStringLiteral("image-x-generic")}},
        {QStringLiteral("photo.on.rectangle.angled"), {QStringLiteral("image-x-generic")}},
        {QStringLiteral("photo"), {QStringLiteral("folder-pictures"), QStringLiteral("image-x-generic")}},
        {QStringLiteral("film"), {QStringLiteral("video-x-generic"), QStringLiteral("folder-videos")}},
        {QStringLiteral("film.stack"), {QStringLiteral("folder-videos"), QStringLiteral("video-x-generic")}},
        {QStringLiteral("music.note"), {QStringLiteral("audio-x-generic"), QStringLiteral("folder-music")}},
        {QStringLiteral("doc"), {QStringLiteral("x-office-document"), QStringLiteral("text-x-generic")}},
        {QStringLiteral("doc.text"), {QStringLiteral("text-x-generic"), QStringLiteral("x-office-document")}},
        {QStringLiteral("doc.zipper"), {QStringLiteral("archive-extract"), QStringLiteral("application-x-archive")}},
        {QStringLiteral("archivebox"), {QStringLiteral("package-x-generic"), QStringLiteral("application-x-archive")}},
        {QStringLiteral("shippingbox"), {QStringLiteral("package-x-generic"), QStringLiteral("application-x-archive")}},
        // Breeze draws application-x-executable as a window with "!", which
        // reads as a warning: a plain window stands for an app.
        {QStringLiteral("app.badge"), {QStringLiteral("window"), QStringLiteral("applications-other")}},
        {QStringLiteral("app.dashed"), {QStringLiteral("applications-other"), QStringLiteral("application-x-executable")}},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), {QStringLiteral("text-x-script"), QStringLiteral("applications-development")}},
        {QStringLiteral("curlybraces.square"), {QStringLiteral("text-x-script"), QStringLiteral("applications-development")}},
        {QStringLiteral("receipt"), {QStringLiteral("x-office-document"), QStringLiteral("text-x-generic")}},
        {QStringLiteral("person.text.rectangle"), {QStringLiteral("x-office-address-book"), QStringLiteral("contact-new")}},
        {QStringLiteral("airplane.departure"), {QStringLiteral("airplane-mode"), QStringLiteral("network-flightmode-on"), QStringLiteral("mail-send")}},
        {QStringLiteral("building.columns"), {QStringLiteral("view-bank"), QStringLiteral("x-office-spreadsheet")}},
        {QStringLiteral("arrow.down.circle"), {QStringLiteral("folder-download"), QStringLiteral("download"), QStringLiteral("go-down")}},
        {QStringLiteral("arrow.down.circle.fill"), {QStringLiteral("folder-download"), QStringLiteral("download"), QStringLiteral("go-down")}},
        {QStringLiteral("arrow.down.to.line.compact"), {QStringLiteral("download"), QStringLiteral("go-bottom"), QStringLiteral("go-down")}},
        {QStringLiteral("arrow.triangle.branch"), {QStringLiteral("vcs-branch"), QStringLiteral("media-playlist-shuffle")}},
        {QStringLiteral("arrow.up.arrow.down"), {QStringLiteral("view-sort"), QStringLiteral("view-sort-ascending")}},
        {QStringLiteral("arrow.up.right"), {QStringLiteral("window-new"), QStringLiteral("go-up")}},
        {QStringLiteral("arrow.right"), {QStringLiteral("go-next"), QStringLiteral("arrow-right")}},
        {QStringLiteral("chevron.left"), {QStringLiteral("go-previous"), QStringLiteral("arrow-left")}},
        {QStringLiteral("chevron.right"), {QStringLiteral("go-next"), QStringLiteral("arrow-right")}},
        {QStringLiteral("square.on.square"), {QStringLiteral("edit-copy")}},
        {QStringLiteral("square.and.arrow.up"), {QStringLiteral("document-share"), QStringLiteral("emblem-shared"), QStringLiteral("document-send")}},
        {QStringLiteral("square.stack.3d.up"), {QStringLiteral("dialog-layers"), QStringLiteral("view-list-icons")}},
        {QStringLiteral("square.stack.3d.down.right"), {QStringLiteral("dialog-layers"), QStringLiteral("view-list-icons")}},
        {QStringLiteral("square.stack.3d.down.right.fill"), {QStringLiteral("dialog-layers"), QStringLiteral("view-list-icons")}},
        {QStringLiteral("externaldrive"), {QStringLiteral("drive-harddisk"), QStringLiteral("drive-removable-media")}},
        {QStringLiteral("eye"), {QStringLiteral("view-visible"), QStringLiteral("layer-visible-on")}},
        {QStringLiteral("eye.slash"), {QStringLiteral("view-hidden"), QStringLiteral("image-missing")}},
        {QStringLiteral("chart.pie"), {QStringLiteral("office-chart-pie"), QStringLiteral("utilities-system-monitor")}},
        {QStringLiteral("chart.bar.xaxis"), {QStringLiteral("office-chart-bar"), QStringLiteral("view-statistics")}},
        {QStringLiteral("chart.xyaxis.line"), {QStringLiteral("office-chart-line"), QStringLiteral("view-statistics")}},
        {QStringLiteral("exclamationmark.triangle"), {QStringLiteral("dialog-warning"), QStringLiteral("emblem-warning")}},
        {QStringLiteral("exclamationmark.triangle.fill"), {QStringLiteral("dialog-warning"), QStringLiteral("emblem-warning")}},
        {QStringLiteral("magnifyingglass"), {QStringLiteral("edit-find"), QStringLiteral("system-search")}},
        {QStringLiteral("magnifyingglass.circle"), {QStringLiteral("system-search"), QStringLiteral("edit-find")}},
        {QStringLiteral("text.magnifyingglass"), {QStringLiteral("edit-find"), QStringLiteral("system-search")}},
        {QStringLiteral("text.viewfinder"), {QStringLiteral("document-scan"), QStringLiteral("scanner")}},
        {QStringLiteral("text.bubble"), {QStringLiteral("dialog-messages"), QStringLiteral("edit-comment")}},
        {QStringLiteral("questionmark.bubble"), {QStringLiteral("help-contents"), QStringLiteral("dialog-question")}},
        {QStringLiteral("questionmark.folder"), {QStringLiteral("dialog-question"), QStringLiteral("folder")}},
        {QStringLiteral("character.cursor.ibeam"), {QStringLiteral("edit-rename"), QStringLiteral("insert-text")}},
        {QStringLiteral("menubar.dock.rectangle"), {QStringLiteral("user-desktop"), QStringLiteral("video-display")}},
        {QStringLiteral("menubar.arrow.up.rectangle"), {QStringLiteral("application-menu"), QStringLiteral("view-list-details")}},
        {QStringLiteral("command"), {QStringLiteral("input-keyboard"), QStringLiteral("configure-shortcuts")}},
        {QStringLiteral("square.grid.3x3"), {QStringLiteral("applications-all"), QStringLiteral("applications-other")}},
        {QStringLiteral("square.grid.2x2"), {QStringLiteral("view-grid"), QStringLiteral("view-list-icons")}},
        {QStringLiteral("list.bullet"), {QStringLiteral("view-list-details"), QStringLiteral("view-list-text")}},
        {QStringLiteral("folder"), {QStringLiteral("folder")}},
        {QStringLiteral("tray"), {QStringLiteral("mail-folder-inbox"), QStringLiteral("mail-inbox")}},
        {QStringLiteral("tray.full"), {QStringLiteral("mail-folder-inbox"), QStringLiteral("mail-inbox")}},
        {QStringLiteral("tray.and.arrow.down"), {QStringLiteral("mail-receive"), QStringLiteral("folder-download")}},
        {QStringLiteral("trash"), {QStringLiteral("user-trash"), QStringLiteral("edit-delete")}},
        {QStringLiteral("trash.slash"), {QStringLiteral("trash-empty"), QStringLiteral("user-trash")}},
        {QStringLiteral("lock.fill"), {QStringLiteral("lock"), QStringLiteral("system-lock-screen"), QStringLiteral("emblem-locked")}},
        {QStringLiteral("lock.shield"), {QStringLiteral("security-high"), QStringLiteral("lock")}},
        {QStringLiteral("icloud.and.arrow.down"), {QStringLiteral("cloud-download"), QStringLiteral("folder-cloud")}},
        {QStringLiteral("paintpalette"), {QStringLiteral("preferences-desktop-theme"), QStringLiteral("applications-graphics")}},
        {QStringLiteral("circle.lefthalf.filled"), {QStringLiteral("contrast"), QStringLiteral("preferences-desktop-display")}},
        {QStringLiteral("info.circle"), {QStringLiteral("dialog-information"), QStringLiteral("help-about")}},
        {QStringLiteral("bookmark"), {QStringLiteral("bookmark-new"), QStringLiteral("bookmarks")}},
        {QStringLiteral("plus"), {QStringLiteral("list-add")}},
        {QStringLiteral("minus"), {QStringLiteral("list-remove")}},
        {QStringLiteral("minus.circle.fill"), {QStringLiteral("list-remove"), QStringLiteral("remove")}},
        {QStringLiteral("xmark.circle.fill"), {QStringLiteral("edit-clear"), QStringLiteral("window-close")}},
        {QStringLiteral("xmark"), {QStringLiteral("window-close"), QStringLiteral("dialog-close")}},
        {QStringLiteral("checkmark"), {QStringLiteral("checkmark"), QStringLiteral("dialog-ok")}},
        {QStringLiteral("checkmark.circle.fill"), {QStringLiteral("dialog-ok-apply"), QStringLiteral("emblem-success")}},
        {QStringLiteral("checkmark.seal"), {QStringLiteral("emblem-checked"), QStringLiteral("emblem-success")}},
        {QStringLiteral("gearshape"), {QStringLiteral("configure"), QStringLiteral("preferences-system")}},
        {QStringLiteral("calendar"), {QStringLiteral("x-office-calendar"), QStringLiteral("view-calendar")}},
        {QStringLiteral("scalemass"), {QStringLiteral("measure"), QStringLiteral("drive-harddisk")}},
    };
    return table;
}

// Views may ask for symbols before main() set the themes up (tests, tools);
// the set-up only fills in what is still unset, so doing it again at the
// first symbol changes nothing in the program.
void ensureIconThemes()
{
    static const bool ready = [] {
        installIconThemeFallbacks();
        return true;
    }();
    Q_UNUSED(ready);
}

constexpr int pixmapSize = 32;

// The stand-in when the theme has none of the icons: a rounded frame with
// the symbol's initial, so different symbols still look different.
QPixmap drawnStandIn(const QString &symbol, const QColor &color)
{
    QPixmap pixmap(pixmapSize, pixmapSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.5));
    painter.drawRoundedRect(QRectF(3, 3, pixmapSize - 6, pixmapSize - 6), 6, 6);
    QFont font = painter.font();
    font.setPixelSize(pixmapSize / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, symbol.left(1).toUpper());
    return pixmap;
}

// The icon in one colour. Theme icons are drawn as dark or coloured lines on
// light, opaque fills (a page, a folder); colouring every opaque pixel would
// leave only the outline filled in. So the ink of a pixel is its opacity
// times its darkness: lines keep their shape, light fills drop out, and the
// darkest ink of the icon is taken at full strength.
QPixmap tinted(const QPixmap &source, const QColor &tint)
{
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(line[x]) * (255 - qGray(line[x])));
    }
    if (strongest == 0)
        return source;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int ink = qAlpha(line[x]) * (255 - qGray(line[x])) * 255 / strongest;
            line[x] = qRgba(tint.red(), tint.green(), tint.blue(), ink * tint.alpha() / 255);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

} // namespace

QStringList themeIconNames(const QString &symbol)
{
    return symbolTable().value(symbol);
}

QStringList knownSymbols()
{
    return symbolTable().keys();
}

QString resolvedThemeIconName(const QString &symbol)
{
    ensureIconThemes();
    for (const QString &name : themeIconNames(symbol)) {
        if (QIcon::hasThemeIcon(name))
            return name;
    }
    return QString();
}

QIcon symbolIcon(const QString &symbol, const QColor &tint)
{
    ensureIconThemes();
    const QColor color = tint.isValid() ? tint : QGuiApplication::palette().color(QPalette::Text);
    // Looking a name up in the theme and tinting cost about a millisecond;
    // views that show many chips and rows ask for the same few symbols again
    // and again. The names and colours in use are a small fixed set.
    static QHash<QString, QIcon> made;
    const QString key = symbol + QLatin1Char('\n') + QIcon::themeName() + QLatin1Char('\n')
                        + (tint.isValid() ? tint.name(QColor::HexArgb) : QString()) + QLatin1Char('\n')
                        + color.name(QColor::HexArgb);
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QIcon icon;
    if (const QString name = resolvedThemeIconName(symbol); !name.isEmpty()) {
        icon = QIcon::fromTheme(name);
        if (tint.isValid()) {
            // Themes draw small sizes as plain line glyphs and large ones as
            // coloured pictures: each size is tinted from its own drawing.
            QIcon coloured;
            for (const int size : {16, 22, 32, 48, 64})
                coloured.addPixmap(tinted(icon.pixmap(size, size), tint));
            icon = coloured;
        }
    }
    if (icon.isNull())
        icon = QIcon(drawnStandIn(symbol, color));
    made.insert(key, icon);
    return icon;
}

QIcon dotIcon(const QColor &color, int diameter)
{
    // Drawn at twice the size so it stays round on high-density screens.
    QPixmap pixmap(diameter * 2, diameter * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(pixmap.rect());
    return QIcon(pixmap);
}
