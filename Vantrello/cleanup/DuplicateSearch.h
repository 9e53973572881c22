#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QList>
#include <QStringList>

#include <variant>

// One duplicate search as the model starts it: its own copies of what it
// works on, fixed when it starts, so later changes of the model's mode or
// sensitivity do not reach a running search.
struct DuplicateSearch
{
    enum class Kind : quint8 { exact, similar, folders };

    Kind kind = Kind::exact;
    QList<FileItem> items;
    QStringList roots;     // folders only
    float threshold = 0.45f; // similar only

    // What the search found: file groups for exact and similar, folder groups
    // (already in group order) for folders.
    using Result = std::variant<QList<DuplicateGroup>, QList<FolderGroup>>;

    // Runs the finder of `kind` to its end; blocks, never fails. Not on the
    // main thread. Progress goes to `progress`.
    Result run(const ProgressReport &progress) const;
};
