// Every symbol drawn under each icon-theme setup a desktop may have: Breeze,
// Breeze Dark, Adwaita (light and dark palettes), a system with only the
// "hicolor" base theme, and GNOME's gtk3 Qt platform theme on a private X
// display. Each setup runs in a program of its own (the icon settings are
// per process and a platform theme is chosen at start).

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Drawn
{
    QString symbol;
    QString source;
    int smallInk = 0;
    int largeInk = 0;
    int colours = 0;
};

struct Probe
{
    QString theme;
    QString fallback;
    QList<Drawn> symbols;
};

Probe runProbe(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VANTRELLO_TOOL_SYMBOL_PROBE), arguments);
    Probe probe;
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "probe failed: " << process.readAllStandardError().toStdString();
        return probe;
    }
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 3 && fields[0] == QLatin1String("theme")) {
            probe.theme = fields[1];
            probe.fallback = fields[2];
        } else if (fields.size() == 5) {
            probe.symbols.append({fields[0], fields[1], fields[2].toInt(), fields[3].toInt(), fields[4].toInt()});
        }
    }
    return probe;
}

bool themeInstalled(const QString &theme)
{
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/%1/index.theme").arg(theme))
                .isEmpty();
}

enum class Style { AnyThemeIcon, Symbolic, BuiltIn };

// Every symbol of the table drew something, in one colour, from where the
// setup should take it; never nothing.
void expectEverySymbolDrawn(const Probe &probe, Style style)
{
    ASSERT_GT(probe.symbols.size(), 50);
    for (const Drawn &drawn : probe.symbols) {
        SCOPED_TRACE(drawn.symbol.toStdString() + " from " + drawn.source.toStdString());
        EXPECT_NE(drawn.source, QStringLiteral("none"));
        EXPECT_GT(drawn.smallInk, 10);
        EXPECT_GT(drawn.largeInk, 40);
        EXPECT_EQ(drawn.colours, 1);
        switch (style) {
        case Style::AnyThemeIcon:
            EXPECT_NE(drawn.source, QStringLiteral("built-in"));
            break;
        case Style::Symbolic:
            EXPECT_TRUE(drawn.source.endsWith(QLatin1String("-symbolic")));
            break;
        case Style::BuiltIn:
            EXPECT_EQ(drawn.source, QStringLiteral("built-in"));
            break;
        }
    }
}

QProcessEnvironment offscreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    return environment;
}

TEST(SymbolThemes, EverySymbolIsDrawnUnderEachInstalledTheme)
{
    struct Setup
    {
        const char *theme;
        bool dark;
        Style style;
        const char *themeInUse;
    };
    const Setup setups[] = {
        // Outside a desktop session no theme is named: Breeze stands in.
        {nullptr, false, Style::AnyThemeIcon, "breeze"},
        {nullptr, true, Style::AnyThemeIcon, "breeze"},
        {"breeze", false, Style::AnyThemeIcon, "breeze"},
        {"breeze-dark", true, Style::AnyThemeIcon, "breeze-dark"},
        {"Adwaita", false, Style::Symbolic, "Adwaita"},
        {"Adwaita", true, Style::Symbolic, "Adwaita"},
    };
    for (const Setup &setup : setups) {
        const QString theme = QString::fromLatin1(setup.themeInUse);
        if (!themeInstalled(theme) || !themeInstalled(QStringLiteral("breeze"))) {
            ADD_FAILURE() << theme.toStdString() << " is not installed (scripts/install-deps installs it)";
            continue;
        }
        QStringList arguments;
        if (setup.theme)
            arguments << QStringLiteral("--theme") << QString::fromLatin1(setup.theme);
        if (setup.dark)
            arguments << QStringLiteral("--dark");
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Probe probe = runProbe(arguments, offscreen());
        EXPECT_EQ(probe.theme, theme);
        // The themes that lack a name fall back to Breeze.
        EXPECT_EQ(probe.fallback, QStringLiteral("breeze"));
        expectEverySymbolDrawn(probe, setup.style);
    }
}

// A system with no icon theme but the empty base theme: the program's own
// drawings show.
TEST(SymbolThemes, WithOnlyHicolorTheBuiltInDrawingsShow)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("share/icons"))));
    const QString hicolor = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/hicolor"),
                                                   QStandardPaths::LocateDirectory);
    if (!hicolor.isEmpty()) {
        ASSERT_TRUE(QFile::link(hicolor, data.filePath(QStringLiteral("share/icons/hicolor"))));
    }
    QProcessEnvironment environment = offscreen();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), data.filePath(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.filePath(QStringLiteral("home")));
    for (const bool dark : {false, true}) {
        const Probe probe = runProbe(dark ? QStringList{QStringLiteral("--dark")} : QStringList(), environment);
        EXPECT_EQ(probe.fallback, QString());
        expectEverySymbolDrawn(probe, Style::BuiltIn);
    }
}

// GNOME's Qt platform theme names Adwaita and looks icons up before the
// program sets its fallbacks; the boxed letters seen there must not return.
TEST(SymbolThemes, UnderTheGtkPlatformThemeEverySymbolIsSymbolic)
{
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so");
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (!QFile::exists(plugin) || xvfb.isEmpty())
        GTEST_SKIP() << "the gtk3 platform theme or Xvfb is not installed";
    // GTK needs a display even when Qt draws offscreen.
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(server.waitForReadyRead(20000));
    const QString display = QString::fromLatin1(server.readLine()).trimmed();
    ASSERT_FALSE(display.isEmpty());

    QProcessEnvironment environment = offscreen();
    environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const char *gtkTheme : {"Adwaita", "Adwaita:dark"}) {
        SCOPED_TRACE(gtkTheme);
        environment.insert(QStringLiteral("GTK_THEME"), QString::fromLatin1(gtkTheme));
        const Probe probe = runProbe({}, environment);
        EXPECT_EQ(probe.theme, QStringLiteral("Adwaita"));
        expectEverySymbolDrawn(probe, Style::Symbolic);
    }
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
