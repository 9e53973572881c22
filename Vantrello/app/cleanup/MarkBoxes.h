#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class QCheckBox;

// Ticks exactly the boxes whose path is marked, without telling their
// listeners: the marks came from the model, which must not hear them back.
void showMarkBoxes(const QHash<QString, QCheckBox *> &boxes, const QSet<QString> &marked);
