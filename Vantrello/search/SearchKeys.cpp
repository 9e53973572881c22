/*
 * Requests each derived listing once and drops the results, so later searches find the kept ones.
 */
#include "Vantrello/search/SearchKeys.h"

#include "Vantrello/search/IndexPositions.h"
#include "Vantrello/search/LabelListing.h"
#include "Vantrello/search/NameListing.h"
#include "Vantrello/search/RecordSignatures.h"
#include "Vantrello/search/TextListing.h"

void prepareSearchKeys(const QList<FileItem> &items, const IndexedTexts &texts,
                       const QHash<QString, QStringList> &labels)
{
    const auto records = RecordSignatures::of(items);
    // Same arguments as in PreparedFilter::markIndexHits, which a text filter with indexAhead
    // runs.
    IndexPositions::of(TextListing::of(texts), LabelListing::of(labels), records);
    NameListing::of(items, records);
    // Folder filters read this table when constructed.
    records->folders();
}
