#pragma once

#include <QColor>
#include <QString>

// The colour of a Finder tag: the seven colour names (any case; "grey" as
// "gray") give the standard named colours, any other name the secondary
// (muted) colour. Pure.
QColor tagColor(const QString &name);

// The muted colour that stands for "no particular colour".
QColor secondaryColor();
