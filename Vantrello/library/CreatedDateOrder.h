#pragma once

#include "Vantrello/library/FileItem.h"

#include <QList>

// Oldest created first; stable.
void sortByCreatedDate(QList<FileItem> &items);
