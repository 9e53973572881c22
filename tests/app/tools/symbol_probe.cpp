// Run by the icon-theme tests as the program runs: a fresh application with
// whatever platform theme and icon folders its environment names, the icon
// fallbacks installed as main() installs them (after the window icon was
// asked for, as it is). Arguments: [--theme NAME] stands for the theme a
// desktop session names; [--dark] gives the application a dark palette.
// Prints one line "theme<TAB>theme name<TAB>fallback theme", then per symbol
// "symbol<TAB>source<TAB>inked pixels at 16 px<TAB>at 32 px<TAB>colours",
// where source is the resolved theme icon name, "built-in" or "none", and
// colours the number of distinct colours of the 32 px drawing's opaque
// pixels (one for a drawing in one colour).

#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/platform/MimeIcon.h"
#include "Vantrello/platform/Symbols.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

namespace {

struct Ink
{
    int pixels = 0;
    int colours = 0;
};

Ink inkOf(const QIcon &icon, int side)
{
    const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    // Colours apart by more than the rounding of premultiplied pixels.
    QList<QRgb> colours;
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24
               && std::abs(qBlue(a) - qBlue(b)) <= 24;
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 16)
                ++ink.pixels;
            if (qAlpha(pixel) > 128
                && std::none_of(colours.cbegin(), colours.cend(), [&](QRgb seen) { return near(seen, pixel); }))
                colours.append(pixel);
        }
    }
    ink.colours = int(colours.size());
    return ink;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--theme")); at >= 0 && at + 1 < arguments.size())
        QIcon::setThemeName(arguments.at(at + 1));
    // An icon looked up before the fallbacks are in place, as a platform
    // theme or an early window icon does.
    QApplication::setWindowIcon(appIcon());
    installIconThemeFallbacks();
    if (arguments.contains(QStringLiteral("--dark"))) {
        QPalette dark = QApplication::palette();
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
        QApplication::setPalette(dark);
    }

    QTextStream out(stdout);
    out << "theme\t" << QIcon::themeName() << '\t' << QIcon::fallbackThemeName() << '\n';
    QStringList symbols = knownSymbols();
    std::sort(symbols.begin(), symbols.end());
    for (const QString &symbol : std::as_const(symbols)) {
        const QString resolved = resolvedThemeIconName(symbol);
        const QString source = !resolved.isEmpty()               ? resolved
                               : !builtInSymbolPath(symbol).isEmpty() ? QStringLiteral("built-in")
                                                                      : QStringLiteral("none");
        const QIcon icon = symbolIcon(symbol);
        const Ink small = inkOf(icon, 16);
        const Ink large = inkOf(icon, 32);
        out << symbol << '\t' << source << '\t' << small.pixels << '\t' << large.pixels << '\t' << large.colours << '\n';
    }
    return 0;
}
