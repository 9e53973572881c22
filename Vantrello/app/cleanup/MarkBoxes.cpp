/*
 * Walks the boxes, not the marks, so a marked path without a box is simply passed over.
 */
#include "Vantrello/app/cleanup/MarkBoxes.h"

#include <QCheckBox>
#include <QSignalBlocker>

void showMarkBoxes(const QHash<QString, QCheckBox *> &boxes, const QSet<QString> &marked)
{
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setChecked(marked.contains(it.key()));
    }
}
