#include "Vantrello/platform/Symbols.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace {

const QHash<QString, QStringList> &symbolTable()
{
    static const QHash<QString, QStringList> table{
        {QStringLiteral("house"), {QStringLiteral("user-home"), QStringLiteral("go-home")}},
        {QStringLiteral("sparkles"), {QStringLiteral("tools-wizard"), QStringLiteral("starred")}},
        {QStringLiteral("clock"), {QStringLiteral("document-open-recent"), QStringLiteral("appointment-soon")}},
        {QStringLiteral("camera.viewfinder"), {QStringLiteral("camera-photo"), QStringLiteral("image-x-generic")}},
        {QStringLiteral("photo.on.rectangle.angled"), {QStringLiteral("image-x-generic")}},
        {QStringLiteral("photo"), {QStringLiteral("folder-pictures"), QStringLiteral("image-x-generic")}},
        {QStringLiteral("film"), {QStringLiteral("video-x-generic"), QStringLiteral("folder-videos")}},
        {QStringLiteral("music.note"), {QStringLiteral("audio-x-generic"), QStringLiteral("folder-music")}},
        {QStringLiteral("doc.text"), {QStringLiteral("text-x-generic"), QStringLiteral("x-office-document")}},
        {QStringLiteral("doc"), {QStringLiteral("folder-documents"), QStringLiteral("x-office-document")}},
        {QStringLiteral("archivebox"), {QStringLiteral("package-x-generic"), QStringLiteral("application-x-archive")}},
        {QStringLiteral("app.badge"), {QStringLiteral("application-x-executable"), QStringLiteral("applications-other")}},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"),
         {QStringLiteral("text-x-script"), QStringLiteral("applications-development")}},
        {QStringLiteral("receipt"), {QStringLiteral("x-office-document"), QStringLiteral("text-x-generic")}},
        {QStringLiteral("person.text.rectangle"), {QStringLiteral("x-office-address-book"), QStringLiteral("contact-new")}},
        {QStringLiteral("airplane.departure"), {QStringLiteral("airplane-mode"), QStringLiteral("mail-send")}},
        {QStringLiteral("building.columns"), {QStringLiteral("x-office-spreadsheet"), QStringLiteral("accessories-calculator")}},
        {QStringLiteral("curlybraces.square"), {QStringLiteral("text-x-script"), QStringLiteral("applications-development")}},
        {QStringLiteral("arrow.down.circle"), {QStringLiteral("folder-download"), QStringLiteral("go-down")}},
        {QStringLiteral("arrow.triangle.branch"), {QStringLiteral("media-playlist-shuffle"), QStringLiteral("view-sort-ascending")}},
        {QStringLiteral("square.on.square"), {QStringLiteral("edit-copy")}},
        {QStringLiteral("externaldrive"), {QStringLiteral("drive-harddisk"), QStringLiteral("drive-removable-media")}},
        {QStringLiteral("eye.slash"), {QStringLiteral("view-hidden"), QStringLiteral("image-missing")}},
        {QStringLiteral("chart.pie"), {QStringLiteral("utilities-system-monitor"), QStringLiteral("x-office-spreadsheet")}},
        {QStringLiteral("exclamationmark.triangle.fill"), {QStringLiteral("dialog-warning")}},
        {QStringLiteral("magnifyingglass"), {QStringLiteral("edit-find"), QStringLiteral("system-search")}},
        {QStringLiteral("menubar.dock.rectangle"), {QStringLiteral("user-desktop"), QStringLiteral("video-display")}},
        {QStringLiteral("square.grid.3x3"), {QStringLiteral("view-app-grid"), QStringLiteral("applications-other")}},
        {QStringLiteral("folder"), {QStringLiteral("folder")}},
        {QStringLiteral("square.grid.2x2"), {QStringLiteral("view-grid"), QStringLiteral("view-list-icons")}},
        {QStringLiteral("list.bullet"), {QStringLiteral("view-list-details"), QStringLiteral("view-list-text")}},
        {QStringLiteral("arrow.up.arrow.down"), {QStringLiteral("view-sort"), QStringLiteral("view-sort-ascending")}},
        {QStringLiteral("paintpalette"), {QStringLiteral("preferences-desktop-theme"), QStringLiteral("applications-graphics")}},
        {QStringLiteral("circle.lefthalf.filled"), {QStringLiteral("contrast"), QStringLiteral("preferences-desktop-display")}},
        {QStringLiteral("info.circle"), {QStringLiteral("dialog-information"), QStringLiteral("help-about")}},
        {QStringLiteral("bookmark"), {QStringLiteral("bookmark-new"), QStringLiteral("bookmarks")}},
        {QStringLiteral("plus"), {QStringLiteral("list-add"), QStringLiteral("value-increase")}},
        {QStringLiteral("arrow.right"), {QStringLiteral("go-next"), QStringLiteral("arrow-right")}},
        {QStringLiteral("xmark.circle.fill"), {QStringLiteral("edit-clear"), QStringLiteral("window-close")}},
        {QStringLiteral("calendar"), {QStringLiteral("x-office-calendar"), QStringLiteral("view-calendar")}},
        {QStringLiteral("scalemass"), {QStringLiteral("drive-harddisk"), QStringLiteral("document-properties")}},
        {QStringLiteral("text.magnifyingglass"), {QStringLiteral("edit-find"), QStringLiteral("system-search")}},
        {QStringLiteral("questionmark.folder"), {QStringLiteral("folder"), QStringLiteral("dialog-question")}},
    };
    return table;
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

QPixmap tinted(const QPixmap &source, const QColor &tint)
{
    QPixmap result = source;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), tint);
    return result;
}

} // namespace

QStringList themeIconNames(const QString &symbol)
{
    return symbolTable().value(symbol);
}

QIcon symbolIcon(const QString &symbol, const QColor &tint)
{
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
    for (const QString &name : themeIconNames(symbol)) {
        if (!QIcon::hasThemeIcon(name))
            continue;
        icon = QIcon::fromTheme(name);
        if (tint.isValid())
            icon = QIcon(tinted(icon.pixmap(pixmapSize, pixmapSize), tint));
        break;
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
