#pragma once

#include "Vantrello/library/FileCategory.h"

#include <QColor>
#include <QLabel>
#include <QString>

// The round badge of a download source: the first character of its name,
// white on a colour drawn from the name (gray in the minimal look). Object
// name "sourceAvatar". Main thread.
class SourceAvatar : public QLabel
{
    Q_OBJECT
public:
    SourceAvatar(const QString &name, Look look, QWidget *parent = nullptr);

    // The colour hash of a name: over its Unicode scalars, h = (h × 31 +
    // scalar) mod 65,536, from 0. Pure.
    static int hash(const QString &name);
    // Palette entry hash mod 10 in the playful look; gray in the minimal one.
    static QColor color(const QString &name, Look look);
    // The first user-perceived character, upper-cased; empty for an empty name.
    static QString initial(const QString &name);
};
