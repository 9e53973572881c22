#pragma once

#include "Vantrello/store/LibraryStore.h"

#include <QStringList>

#include <functional>

// Hands `paths` to the store's move to the Trash with `check` and returns at
// once. When some stay, the store's error (which counts them) is followed by
// the list of exactly those paths, home folder as "~", each with why it
// stayed, so the user learns which ones they were. `done`, when given, then
// receives the outcome. Main thread; the store outlives the move.
void moveToTrashReporting(LibraryStore &store, const QStringList &paths, TrashCheck check = {},
                          std::function<void(const TrashOutcome &)> done = {});
