#pragma once

#include "Vantrello/platform/Defaults.h"
#include "Vantrello/store/LibraryStore.h"

#include <QString>

// A library store whose settings and text cache live in `folder` and whose
// scans find nothing: a benchmark gives it the records it measures.
struct QuietStore
{
    explicit QuietStore(const QString &folder);

    Defaults defaults;
    LibraryStore store;
};
