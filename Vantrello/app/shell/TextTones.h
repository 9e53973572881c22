#pragma once

#include <QColor>

class QPalette;
class QWidget;

// The colours of secondary and tertiary text (captions, subtitles, counts,
// list columns) and of warnings. The palette's PlaceholderText is meant for empty fields and
// stays dark in many dark palettes; these tones are mixed from the palette's
// Text towards its Base and Window instead, as far as the contrast allows, so
// they stay readable in any palette. Main thread.

enum class TextTone {
    secondary, // at least 4.5:1 against Base, Window and a card's faint tint
    tertiary,  // at least 3:1 against the same
    warning,   // orange, darkened or lightened to at least 4.5:1 against the same
    link,      // the palette's Link, darkened or lightened to at least 4.5:1 against the same
};

// The smallest contrast ratio each tone keeps (WCAG relative luminance).
double minimumContrast(TextTone tone);

// The contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

// The colour of `tone` in `palette`.
QColor textTone(const QPalette &palette, TextTone tone);
inline QColor secondaryText(const QPalette &palette) { return textTone(palette, TextTone::secondary); }
inline QColor tertiaryText(const QPalette &palette) { return textTone(palette, TextTone::tertiary); }

// Shows the widget's text (its WindowText and ButtonText) in `tone`, and keeps it
// so when the palette around it changes (a look or the desktop's theme).
// The widget carries the tone as the "textTone" property for whoever checks
// its contrast.
void setTextTone(QWidget *widget, TextTone tone);
