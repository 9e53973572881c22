#pragma once

#include <QString>

#include <functional>

// Makes the generated tree at `folder` once and keeps it between runs: the
// file `doneMarker` (inside the folder or beside it) tells a finished one.
// Only a missing or empty folder, or one that an earlier run began and did
// not finish, is (re)made: a folder of anyone else's is never removed, so a
// mistyped path costs nothing. `generate` makes the tree and says whether it
// wrote all of it; a partial tree is removed (a full disk is given back).
// Whether the finished tree is there; prints why not.
bool ensureGeneratedTree(const QString &folder, const QString &doneMarker, const std::function<bool()> &generate);
