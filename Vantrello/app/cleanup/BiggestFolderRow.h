#pragma once

#include "Vantrello/cleanup/StorageCharts.h"

class QColor;
class QWidget;

// One row of the storage page's biggest folders: the folder's icon, its
// name over a bar of its share of the biggest's size in `fill`, its size and
// file count, and the button that shows it in the file manager. Main thread.
QWidget *biggestFolderRow(const BiggestFolder &folder, const QColor &fill);
