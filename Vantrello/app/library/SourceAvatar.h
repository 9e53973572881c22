#pragma once

#include "Vantrello/library/FileCategory.h"

#include <QColor>
#include <QLabel>
#include <QString>

// The colour hash of a source name: over its Unicode scalars, as stored (not
// normalised), h = (h × 31 + scalar) mod 65,536, from 0; so 0 to 65,535. Pure.
int avatarHash(const QString &name);

// The round badge of a download source: the first character of its name,
// white on a colour drawn from the name (gray in the minimal look). Object
// name "sourceAvatar". Main thread.
class SourceAvatar : public QLabel
{
    Q_OBJECT
public:
    SourceAvatar(const QString &name, Look look, QWidget *parent = nullptr);

    // Palette entry avatarHash(name) mod 10 in the playful look; gray in the minimal one.
    static QColor color(const QString &name, Look look);
    // The first user-perceived character, upper-cased; empty for an empty name.
    static QString initial(const QString &name);
};
