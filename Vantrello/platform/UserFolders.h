#pragma once

#include <QString>

// The home folder's named folders, as the XDG user folders name them
// (~/.config/user-dirs.dirs through QStandardPaths).
enum class UserFolder { Desktop, Documents, Downloads, Pictures, Videos, Music };

// The current user's home folder (the HOME environment variable), without a
// trailing "/".
QString homePath();

// Absolute path of the user folder, without a trailing "/"; empty when it is
// not configured or resolves to the home folder itself (which must never be
// treated as that folder).
QString userFolderPath(UserFolder folder);
