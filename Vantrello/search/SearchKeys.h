#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/IndexedText.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Makes ahead what every search and every question over this library reads
// besides the records themselves (the records' signatures and names, the
// listings of the texts and labels, and where those lie among the records),
// so that the first search after a scan or after texts were read answers as
// fast as the next one. Each is kept for the lists it was made from and made
// again only when one of them changes. Runs for a few hundred milliseconds
// over a large library: call it off the main thread. Thread-safe.
void prepareSearchKeys(const QList<FileItem> &items, const IndexedTexts &texts,
                       const QHash<QString, QStringList> &labels);
