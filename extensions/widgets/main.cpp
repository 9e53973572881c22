// vantrello-widgets: Vantrello's desktop widgets, each in a small frameless
// window at the top right of the screen.
#include "WidgetHost.h"
#include "WidgetView.h"

#include "Vantrello/platform/DesktopColorScheme.h"
#include "Vantrello/platform/MimeIcon.h"
#include "Vantrello/platform/OpenLink.h"
#include "shared/ColorSchemeFollower.h"

#include <QApplication>
#include <QDBusConnection>
#include <QScreen>

#include <cstdio>

namespace {

// Stacks the windows down the right edge of the primary screen.
void place(const QList<WidgetView *> &views)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    constexpr int margin = 16;
    int top = area.top() + margin;
    for (WidgetView *view : views) {
        view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
        view->setAttribute(Qt::WA_TranslucentBackground);
        view->move(area.right() - margin - view->width(), top);
        top += view->height() + margin;
        view->show();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The command line is checked before any window system is reached, so a
    // wrong one is told even without a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::fputs(qPrintable(widgetChoicesUsage()), stdout);
        return 0;
    }
    const std::optional<QList<WidgetChoice>> choices = parseWidgetChoices(arguments);
    if (!choices) {
        std::fputs(qPrintable(widgetChoicesUsage()), stderr);
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantrello-widgets"));
    QApplication::setQuitOnLastWindowClosed(true);
    installIconThemeFallbacks();
    // Light or dark as the desktop asks, from the same sources as the main
    // window, so that the widgets beside it look alike and follow a switch.
    const ColorSchemeFollower colorScheme(QDBusConnection::sessionBus(), kdeGlobalsPath());
    // The application's link handler takes it from here (also on desktops
    // xdg-open does not recognise); there is nobody to tell when it cannot be
    // reached.
    WidgetHost host(VantrelloProvider(), *choices, openLink);
    place(host.views());
    return app.exec();
}
