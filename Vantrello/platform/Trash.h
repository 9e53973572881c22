#pragma once

#include <QString>

// Moves the file or folder at `path` to the user's freedesktop Trash (the
// Trash of the file's own volume when it lives elsewhere), where the file
// manager can put it back. False when it could not be moved; the file then
// stays where it was. Blocking; safe on any thread.
bool moveFileToTrash(const QString &path);
