/*
 * Switches on the search's kind to a single finder, whose returned list converts into the matching
 * alternative of the result.
 */
#include "Vantrello/cleanup/DuplicateSearch.h"

#include "Vantrello/cleanup/DuplicateFolderFinder.h"
#include "Vantrello/cleanup/ExactCopyFinder.h"
#include "Vantrello/cleanup/LookAlikeFinder.h"

DuplicateSearch::Result DuplicateSearch::run(const ProgressReport &progress) const
{
    switch (kind) {
    case Kind::exact:
        return findExactCopies(items, progress);
    case Kind::similar:
        return findLookAlikes(items, threshold, progress);
    case Kind::folders:
        return findDuplicateFolders(items, roots, progress);
    }
    // Reached only when the kind is none of the enumerators; the result then holds an empty list
    // of file groups.
    return QList<DuplicateGroup>();
}
