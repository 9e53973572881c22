#pragma once

#include <QColor>
#include <QFont>
#include <QSize>

class QPainter;
class QPalette;
class QRect;
class QWidget;

// The look shared by both widgets: the text styles, the secondary and tint
// colours, the rounded surface behind the content, and the sizes of the
// widget families. Main thread.

enum class WidgetText { headline, title2, callout, caption, caption2 };

// The application font at the size (and weight) of a text style.
QFont widgetFont(WidgetText style);

// Text colour of secondary lines and symbols.
QColor secondaryColor(const QPalette &palette);
// The accent colour of headers and symbols.
QColor tintColor(const QPalette &palette);
// Gives `widget` text of `color`, its other colours still taken from its
// parent. Colours derived from the palette are set again on
// QEvent::PaletteChange, so that a switch to dark or light repaints them.
void setTextColor(QWidget *widget, const QColor &color);

// Paints the widget's background: a rounded surface in the window colour
// with a light tertiary fill over it.
void paintWidgetSurface(QPainter &painter, const QRect &rect, const QPalette &palette);

enum class WidgetFamily { small, medium, large };

// The size of a widget of that family, in logical pixels.
QSize familySize(WidgetFamily family);

// Space between the surface's edge and the content.
constexpr int kWidgetPadding = 14;
