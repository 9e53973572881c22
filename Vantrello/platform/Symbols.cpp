#include "Vantrello/platform/Symbols.h"

#include "Vantrello/platform/MimeIcon.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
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
        {QStringLiteral("apple.intelligence"), {QStringLiteral("tools-wizard"), QStringLiteral("assistant"), QStringLiteral("starred")}},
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
        {QStringLiteral("doc.zipper"), {QStringLiteral("archive-extract"), QStringLiteral("application-x-archive"), QStringLiteral("package-x-generic")}},
        {QStringLiteral("archivebox"), {QStringLiteral("package-x-generic"), QStringLiteral("application-x-archive")}},
        {QStringLiteral("shippingbox"), {QStringLiteral("package-x-generic"), QStringLiteral("application-x-archive")}},
        // Breeze draws application-x-executable as a window with "!", which
        // reads as a warning: a plain window stands for an app.
        {QStringLiteral("app.badge"), {QStringLiteral("window"), QStringLiteral("applications-other"), QStringLiteral("application-x-executable")}},
        {QStringLiteral("app.dashed"), {QStringLiteral("applications-other"), QStringLiteral("application-x-executable")}},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), {QStringLiteral("text-x-script"), QStringLiteral("applications-development"), QStringLiteral("utilities-terminal")}},
        {QStringLiteral("curlybraces.square"), {QStringLiteral("text-x-script"), QStringLiteral("applications-development"), QStringLiteral("utilities-terminal")}},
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
        {QStringLiteral("square.stack.3d.up"), {QStringLiteral("dialog-layers"), QStringLiteral("view-list-icons"), QStringLiteral("view-paged")}},
        {QStringLiteral("square.stack.3d.down.right"), {QStringLiteral("dialog-layers"), QStringLiteral("view-list-icons"), QStringLiteral("view-paged")}},
        {QStringLiteral("square.stack.3d.down.right.fill"), {QStringLiteral("dialog-layers"), QStringLiteral("view-list-icons"), QStringLiteral("view-paged")}},
        {QStringLiteral("externaldrive"), {QStringLiteral("drive-harddisk"), QStringLiteral("drive-removable-media")}},
        {QStringLiteral("eye"), {QStringLiteral("view-visible"), QStringLiteral("layer-visible-on"), QStringLiteral("view-reveal")}},
        {QStringLiteral("eye.slash"), {QStringLiteral("view-hidden"), QStringLiteral("view-conceal"), QStringLiteral("image-missing")}},
        {QStringLiteral("chart.pie"), {QStringLiteral("office-chart-pie"), QStringLiteral("utilities-system-monitor"), QStringLiteral("x-office-presentation")}},
        {QStringLiteral("chart.bar.xaxis"), {QStringLiteral("office-chart-bar"), QStringLiteral("view-statistics"), QStringLiteral("x-office-spreadsheet")}},
        {QStringLiteral("chart.xyaxis.line"), {QStringLiteral("office-chart-line"), QStringLiteral("view-statistics"), QStringLiteral("x-office-spreadsheet")}},
        {QStringLiteral("exclamationmark.triangle"), {QStringLiteral("dialog-warning"), QStringLiteral("emblem-warning")}},
        {QStringLiteral("exclamationmark.triangle.fill"), {QStringLiteral("dialog-warning"), QStringLiteral("emblem-warning")}},
        {QStringLiteral("magnifyingglass"), {QStringLiteral("edit-find"), QStringLiteral("system-search")}},
        {QStringLiteral("magnifyingglass.circle"), {QStringLiteral("system-search"), QStringLiteral("edit-find")}},
        {QStringLiteral("text.magnifyingglass"), {QStringLiteral("edit-find"), QStringLiteral("system-search")}},
        {QStringLiteral("text.viewfinder"), {QStringLiteral("document-scan"), QStringLiteral("scanner")}},
        {QStringLiteral("text.bubble"), {QStringLiteral("dialog-messages"), QStringLiteral("edit-comment"), QStringLiteral("chat-message-new")}},
        {QStringLiteral("questionmark.bubble"), {QStringLiteral("help-contents"), QStringLiteral("dialog-question")}},
        {QStringLiteral("questionmark.folder"), {QStringLiteral("dialog-question"), QStringLiteral("folder")}},
        {QStringLiteral("character.cursor.ibeam"), {QStringLiteral("edit-rename"), QStringLiteral("insert-text")}},
        {QStringLiteral("menubar.dock.rectangle"), {QStringLiteral("user-desktop"), QStringLiteral("video-display")}},
        {QStringLiteral("menubar.arrow.up.rectangle"), {QStringLiteral("application-menu"), QStringLiteral("view-list-details"), QStringLiteral("open-menu")}},
        {QStringLiteral("command"), {QStringLiteral("input-keyboard"), QStringLiteral("configure-shortcuts")}},
        {QStringLiteral("square.grid.3x3"), {QStringLiteral("applications-all"), QStringLiteral("applications-other"), QStringLiteral("view-app-grid")}},
        {QStringLiteral("square.grid.2x2"), {QStringLiteral("view-grid"), QStringLiteral("view-list-icons")}},
        {QStringLiteral("list.bullet"), {QStringLiteral("view-list-details"), QStringLiteral("view-list-text"), QStringLiteral("view-list-bullet")}},
        {QStringLiteral("folder"), {QStringLiteral("folder")}},
        {QStringLiteral("tray"), {QStringLiteral("mail-folder-inbox"), QStringLiteral("mail-inbox")}},
        {QStringLiteral("tray.full"), {QStringLiteral("mail-folder-inbox"), QStringLiteral("mail-inbox")}},
        {QStringLiteral("tray.and.arrow.down"), {QStringLiteral("mail-receive"), QStringLiteral("folder-download")}},
        {QStringLiteral("trash"), {QStringLiteral("user-trash"), QStringLiteral("edit-delete")}},
        {QStringLiteral("trash.slash"), {QStringLiteral("trash-empty"), QStringLiteral("user-trash")}},
        {QStringLiteral("lock.fill"), {QStringLiteral("lock"), QStringLiteral("system-lock-screen"), QStringLiteral("emblem-locked")}},
        {QStringLiteral("lock.shield"), {QStringLiteral("security-high"), QStringLiteral("lock")}},
        {QStringLiteral("icloud.and.arrow.down"), {QStringLiteral("cloud-download"), QStringLiteral("folder-cloud"), QStringLiteral("folder-download")}},
        {QStringLiteral("paintpalette"), {QStringLiteral("preferences-desktop-theme"), QStringLiteral("applications-graphics")}},
        {QStringLiteral("circle.lefthalf.filled"), {QStringLiteral("contrast"), QStringLiteral("preferences-desktop-display")}},
        {QStringLiteral("info.circle"), {QStringLiteral("help-about"), QStringLiteral("dialog-information")}},
        {QStringLiteral("bookmark"), {QStringLiteral("bookmark-new"), QStringLiteral("bookmarks")}},
        {QStringLiteral("plus"), {QStringLiteral("list-add")}},
        {QStringLiteral("minus"), {QStringLiteral("list-remove")}},
        {QStringLiteral("minus.circle.fill"), {QStringLiteral("list-remove"), QStringLiteral("remove")}},
        {QStringLiteral("xmark.circle.fill"), {QStringLiteral("edit-clear"), QStringLiteral("window-close")}},
        {QStringLiteral("xmark"), {QStringLiteral("window-close"), QStringLiteral("dialog-close")}},
        {QStringLiteral("checkmark"), {QStringLiteral("checkmark"), QStringLiteral("dialog-ok"), QStringLiteral("object-select")}},
        {QStringLiteral("checkmark.circle.fill"), {QStringLiteral("dialog-ok-apply"), QStringLiteral("emblem-success"), QStringLiteral("emblem-ok")}},
        {QStringLiteral("checkmark.seal"), {QStringLiteral("emblem-checked"), QStringLiteral("emblem-success"), QStringLiteral("emblem-ok")}},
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

// The icon in one colour. Theme icons are drawn as dark or coloured lines on
// light, opaque fills (a page, a folder); colouring every opaque pixel would
// leave only the outline filled in. So the ink of a pixel is its opacity
// times its darkness: lines keep their shape, light fills drop out, and the
// darkest ink of the icon is taken at full strength. Light glyphs (a dark
// theme's) have little darkness but all of it alike, so they keep their
// shape too.
QPixmap tinted(const QPixmap &source, const QColor &tint)
{
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(line[x]) * (255 - qGray(line[x])));
    }
    // All white: only the opacity draws the shape.
    const bool byOpacity = strongest == 0;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int ink = byOpacity ? qAlpha(line[x]) : qAlpha(line[x]) * (255 - qGray(line[x])) * 255 / strongest;
            line[x] = qRgba(tint.red(), tint.green(), tint.blue(), ink * tint.alpha() / 255);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

// The look-up key of the icon settings: a change of theme, fallback or
// search path can change which name a symbol resolves to.
QString themeSettingsKey()
{
    return QIcon::themeName() + QLatin1Char('\n') + QIcon::fallbackThemeName() + QLatin1Char('\n')
           + QIcon::themeSearchPaths().join(QLatin1Char(':'));
}

// The picture of a symbol before colouring: the theme's icon, else the copy
// built into the program.
QPixmap symbolPicture(const QString &symbol, const QSize &size)
{
    if (const QString name = resolvedThemeIconName(symbol); !name.isEmpty())
        return QIcon::fromTheme(name).pixmap(size);
    const QString builtIn = builtInSymbolPath(symbol);
    return builtIn.isEmpty() ? QPixmap() : QIcon(builtIn).pixmap(size);
}

// Symbols are drawn when painted, not when made: making a window asks for
// dozens of icons and looks none up. Each is drawn in one colour, the given
// tint or else the application palette's text colour for the icon's mode, so
// that a change of palette (light to dark) or of icon theme re-colours every
// symbol on screen at its next paint.
class SymbolIconEngine : public QIconEngine
{
public:
    SymbolIconEngine(QString symbol, QColor tint)
        : m_symbol(std::move(symbol))
        , m_tint(std::move(tint))
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const QColor colour = inkFor(mode);
        const QString key = themeSettingsKey() + QLatin1Char('\n') + colour.name(QColor::HexArgb) + QLatin1Char('\n')
                            + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
        if (const auto found = m_drawn.constFind(key); found != m_drawn.cend())
            return *found;
        const QPixmap picture = symbolPicture(m_symbol, size);
        const QPixmap drawn = picture.isNull() ? picture : tinted(picture, colour);
        // A handful of sizes and colours per symbol in practice; a bound in
        // case settings keep changing.
        if (m_drawn.size() > 64)
            m_drawn.clear();
        m_drawn.insert(key, drawn);
        return drawn;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : qreal(1);
        QPixmap image = pixmap(rect.size() * ratio, mode, state);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, image);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_symbol, m_tint); }
    QString key() const override { return QStringLiteral("VantrelloSymbol"); }
    QString iconName() override { return m_symbol; }

private:
    QColor inkFor(QIcon::Mode mode) const
    {
        if (m_tint.isValid()) {
            QColor colour = m_tint;
            if (mode == QIcon::Disabled)
                colour.setAlphaF(colour.alphaF() * 0.4);
            return colour;
        }
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        default:
            return palette.color(QPalette::Active, QPalette::WindowText);
        }
    }

    QString m_symbol;
    QColor m_tint;
    QHash<QString, QPixmap> m_drawn;
};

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
    // Asking the theme costs a few file look-ups per name; a window paints
    // the same few symbols again and again.
    static QHash<QString, QString> resolved;
    static QString resolvedWith;
    if (const QString settings = themeSettingsKey(); settings != resolvedWith) {
        resolved.clear();
        resolvedWith = settings;
    }
    if (const auto found = resolved.constFind(symbol); found != resolved.cend())
        return *found;
    // Breeze draws its plain action icons as line glyphs, and the table
    // names Breeze's best icon first: there each name is tried in order,
    // its symbolic form first. Other themes (Adwaita) draw their plain icons
    // as full-colour pictures, which would not match their symbolic ones:
    // there every symbolic form comes before any plain name.
    const QStringList names = themeIconNames(symbol);
    const QString symbolic = QStringLiteral("-symbolic");
    QStringList order;
    if (QIcon::themeName().startsWith(QLatin1String("breeze"))) {
        for (const QString &candidate : names)
            order << candidate + symbolic << candidate;
    } else {
        for (const QString &candidate : names)
            order << candidate + symbolic;
        order << names;
    }
    const auto found = std::find_if(order.cbegin(), order.cend(), [](const QString &name) { return QIcon::hasThemeIcon(name); });
    const QString name = found == order.cend() ? QString() : *found;
    resolved.insert(symbol, name);
    return name;
}

QString builtInSymbolPath(const QString &symbol)
{
    for (const QString &name : themeIconNames(symbol)) {
        for (const QString &form : {name + QStringLiteral("-symbolic"), name}) {
            const QString path = QStringLiteral(":/vantrello/symbols/%1.svg").arg(form);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return QString();
}

QIcon symbolIcon(const QString &symbol, const QColor &tint)
{
    // Views that show many chips and rows ask for the same few symbols again
    // and again; each keeps its drawings.
    static QHash<QString, QIcon> made;
    const QString key = symbol + QLatin1Char('\n') + (tint.isValid() ? tint.name(QColor::HexArgb) : QString());
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    if (!symbolTable().contains(symbol))
        return QIcon();
    const QIcon icon(new SymbolIconEngine(symbol, tint));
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
