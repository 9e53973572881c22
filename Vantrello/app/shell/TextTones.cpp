#include "Vantrello/app/shell/TextTones.h"

#include <QEvent>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mix(const QColor &from, const QColor &to, double amount)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * amount),
                            float(a.greenF() + (b.greenF() - a.greenF()) * amount),
                            float(a.blueF() + (b.blueF() - a.blueF()) * amount));
}

// How far each tone would like to move from the text colour towards the
// background: far enough to read as quieter, whatever the contrast allows.
double preferredMix(TextTone tone)
{
    return tone == TextTone::secondary ? 0.45 : 0.62;
}

// Applies the tone again when the palette the widget inherits changes. Only
// WindowText and ButtonText are set on the widget, so Text, Base and Window
// still come from its parents.
class ToneKeeper : public QObject
{
public:
    ToneKeeper(QWidget *widget, TextTone tone) : QObject(widget), m_widget(widget), m_tone(tone)
    {
        setObjectName(keeperName());
        apply();
    }

    static QString keeperName() { return QStringLiteral("textToneKeeper"); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::PaletteChange)
            apply();
        return false;
    }

    void setTone(TextTone tone)
    {
        m_tone = tone;
        apply();
    }

private:
    void apply()
    {
        QPalette palette = m_widget->palette();
        bool changed = false;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QPalette inGroup = palette;
            inGroup.setCurrentColorGroup(group);
            const QColor color = textTone(inGroup, m_tone);
            // Labels draw with WindowText, buttons (a breadcrumb's) with ButtonText.
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
                changed = changed || palette.color(group, role) != color;
                palette.setColor(group, role, color);
            }
        }
        // An unchanged colour is not set again: setting it would send another
        // palette change through this filter.
        if (changed)
            m_widget->setPalette(palette);
    }

    QWidget *m_widget;
    TextTone m_tone;
};

} // namespace

double minimumContrast(TextTone tone)
{
    return tone == TextTone::tertiary ? 3.0 : 4.5;
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textTone(const QPalette &palette, TextTone tone)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    // Cards and selected rows lay a faint tint of the text colour (or of a
    // category's, about as strong) over the window: the tone must read on a
    // tint of up to 12% too, with a small margin for anti-aliased glyphs.
    const double needed = minimumContrast(tone) + 0.2;
    const QColor tinted = mix(window, text, 0.12);
    const auto readable = [&](const QColor &color) {
        return contrastRatio(color, base) >= needed && contrastRatio(color, window) >= needed
            && contrastRatio(color, tinted) >= needed;
    };
    if (tone == TextTone::warning || tone == TextTone::link) {
        // The warning orange, or the palette's link colour, where it reads;
        // else moved towards the text colour (darker on a light page,
        // lighter on a dark one) only as far as needed, so it stays
        // recognisably itself.
        const QColor hue = tone == TextTone::warning ? QColor(255, 149, 0) : palette.color(QPalette::Link);
        if (readable(hue))
            return hue;
        double low = 0.0;
        double high = 1.0;
        for (int step = 0; step < 12; ++step) {
            const double middle = (low + high) / 2;
            (readable(mix(hue, text, middle)) ? high : low) = middle;
        }
        return mix(hue, text, high);
    }
    const QColor background = mix(base, window, 0.5);
    double amount = preferredMix(tone);
    if (!readable(mix(text, background, amount))) {
        // The largest mix that still reads, found by halving: the contrast
        // falls steadily as the colour moves towards the background.
        double low = 0.0;
        double high = amount;
        for (int step = 0; step < 12; ++step) {
            const double middle = (low + high) / 2;
            (readable(mix(text, background, middle)) ? low : high) = middle;
        }
        amount = low;
    }
    return mix(text, background, amount);
}

void setTextTone(QWidget *widget, TextTone tone)
{
    static const QStringList names = {QStringLiteral("secondary"), QStringLiteral("tertiary"),
                                      QStringLiteral("warning"), QStringLiteral("link")};
    widget->setProperty("textTone", names.at(int(tone)));
    // A widget whose tone changes keeps its one keeper.
    if (QObject *keeper = widget->findChild<QObject *>(ToneKeeper::keeperName(), Qt::FindDirectChildrenOnly)) {
        static_cast<ToneKeeper *>(keeper)->setTone(tone);
        return;
    }
    widget->installEventFilter(new ToneKeeper(widget, tone));
}
