#pragma once

#include <QString>
#include <QtGlobal>

class QVBoxLayout;
class QWidget;

// The frame every group row of the duplicates page shares: `row`'s column,
// 20 in from the sides and 6 from top and bottom, its parts 8 apart, headed
// by a line of the group's `headline` (bold), a secondary `detail` that
// takes the room left (cut off when short of it) and "frees {size}" of
// `reclaimable` bytes. Returns the column, for the row to add its members.
QVBoxLayout *groupRowFrame(QWidget *row, const QString &headline, const QString &detail, qint64 reclaimable);
