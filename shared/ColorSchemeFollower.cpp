/*
 * Merges two sources of the desktop's light or dark wish into one scheme and sets the
 * application's style and palette to match. The constructor records the platform's look, applies
 * the KDE value and then listens to the portal, whose signals pass through setPortalScheme() to
 * apply(). Only a change of the resulting scheme touches the application, and the recorded look is
 * what the destructor restores.
 */
#include "shared/ColorSchemeFollower.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString fusion = QStringLiteral("Fusion");

bool isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 128 is the middle: the dark palette's window (45, 45, 48)
    // comes to about 46 and counts as dark.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

void setStyleAndPalette(const QString &style, const QPalette &palette)
{
    // Setting a style repolishes every widget, so it is skipped when the name already matches. The
    // palette comes last so that it is the one that stands after a style change.
    if (QApplication::style()->name().compare(style, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(style);
    QApplication::setPalette(palette);
}

} // namespace

QPalette darkColorPalette()
{
    QPalette dark;
    const QColor window(45, 45, 48), base(30, 30, 32), text(232, 232, 232), dim(140, 140, 145);
    const QColor highlight(53, 132, 228);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, disabled ? dim : text);
        dark.setColor(group, QPalette::Base, disabled ? window : base);
        dark.setColor(group, QPalette::AlternateBase, QColor(38, 38, 41));
        dark.setColor(group, QPalette::Text, disabled ? dim : text);
        dark.setColor(group, QPalette::Button, QColor(58, 58, 62));
        dark.setColor(group, QPalette::ButtonText, disabled ? dim : text);
        dark.setColor(group, QPalette::BrightText, QColor(255, 90, 90));
        dark.setColor(group, QPalette::Highlight, disabled ? QColor(70, 70, 74) : highlight);
        dark.setColor(group, QPalette::HighlightedText, disabled ? dim : QColor(Qt::white));
        dark.setColor(group, QPalette::PlaceholderText, dim);
        dark.setColor(group, QPalette::ToolTipBase, QColor(58, 58, 62));
        dark.setColor(group, QPalette::ToolTipText, text);
        dark.setColor(group, QPalette::Light, QColor(80, 80, 84));
        dark.setColor(group, QPalette::Midlight, QColor(66, 66, 70));
        dark.setColor(group, QPalette::Mid, QColor(40, 40, 42));
        dark.setColor(group, QPalette::Dark, QColor(24, 24, 26));
        dark.setColor(group, QPalette::Shadow, Qt::black);
        dark.setColor(group, QPalette::Link, QColor(99, 160, 240));
        dark.setColor(group, QPalette::LinkVisited, QColor(170, 130, 230));
    }
    return dark;
}

// The style and palette must be recorded before apply() replaces them, and a QApplication must
// already exist.
ColorSchemeFollower::ColorSchemeFollower(QDBusConnection bus, const QString &kdeGlobals, QObject *parent)
    : QObject(parent)
    , m_kde(kdeColorScheme(kdeGlobals))
    , m_platformStyle(QApplication::style()->name())
    , m_platformPalette(QApplication::palette())
{
    apply();
    auto *portal = new AppearancePortal(std::move(bus), this);
    connect(portal, &AppearancePortal::colorSchemeChanged, this, &ColorSchemeFollower::setPortalScheme);
}

ColorSchemeFollower::~ColorSchemeFollower()
{
    // With no preference in force the platform's look is already in place, so there is nothing to
    // undo.
    if (m_applied != ColorScheme::noPreference)
        setStyleAndPalette(m_platformStyle, m_platformPalette);
}

ColorScheme ColorSchemeFollower::scheme() const
{
    return m_applied;
}

void ColorSchemeFollower::setPortalScheme(ColorScheme scheme)
{
    m_portal = scheme;
    apply();
}

void ColorSchemeFollower::apply()
{
    // A portal without a preference leaves the choice to KDE: none with KDE dark gives dark, while
    // portal light with KDE dark gives light.
    const ColorScheme wanted = m_portal != ColorScheme::noPreference ? m_portal : m_kde;
    if (wanted == m_applied)
        return;
    m_applied = wanted;
    switch (wanted) {
    case ColorScheme::dark:
        setStyleAndPalette(fusion, darkColorPalette());
        break;
    case ColorScheme::light:
        if (isDark(m_platformPalette)) {
            // This style is made only to ask for its light palette, which is returned by value, so
            // the style can be deleted before the palette is used.
            QStyle *style = QStyleFactory::create(fusion);
            const QPalette light = style->standardPalette();
            delete style;
            setStyleAndPalette(fusion, light);
        } else {
            setStyleAndPalette(m_platformStyle, m_platformPalette);
        }
        break;
    case ColorScheme::noPreference:
        setStyleAndPalette(m_platformStyle, m_platformPalette);
        break;
    }
}
