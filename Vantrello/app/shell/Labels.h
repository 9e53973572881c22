#pragma once

#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

// Small building blocks shared by the pages. Main thread.

// A label that shows its text as plain text, whatever it holds (file names
// and read text come from outside).
QLabel *plainLabel(const QString &text, QWidget *parent, const QString &objectName = {});

// The sizes of the caption and callout text styles, relative to the body text.
constexpr qreal captionScale = 0.85;
constexpr qreal calloutScale = 0.93;

// `font` with its point size multiplied by `scale`.
QFont scaledFont(QFont font, qreal scale);

// Scales the widget's font and sets its weight.
void scaleFont(QWidget *widget, qreal scale, bool bold);

// A symbol followed by a bold text: the heading of a section or card.
QWidget *symbolHeading(const QString &symbol, const QString &text, int iconSize, qreal scale, QWidget *parent);

// At most `limit` characters (grapheme clusters) of `text`, ending in "…"
// when it was longer: for texts of any length (a pasted page) shown on one
// line, where laying out all of it would cost time and show nothing more.
QString cutForDisplay(const QString &text, int limit);

// A horizontal divider line: sunken, or a plain line in the mid colour.
QFrame *dividerLine(QWidget *parent, bool plain = false);
