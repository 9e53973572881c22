#pragma once

#include <QStringList>

class QFontMetricsF;

// The lines a file name takes under its tile: at most `maxLines` lines no
// wider than `width`. Lines break only between words (after a space, a
// hyphen or an underscore, where a reader expects a name to break), never
// inside one. What does not fit is cut in the middle with "…", keeping the
// extension, so "IMG_2026…183000.jpg" still says what kind of file it is: the
// last line always ends as the name does. A word wider than the whole line
// is cut the same way on its own line. Plain function of the text and font.
QStringList tileNameLines(const QString &name, const QFontMetricsF &metrics, qreal width, int maxLines = 2);
