#pragma once

#include <QString>

#include <optional>

// The login item: the XDG autostart entry "vantrello.desktop" in the
// "autostart" folder of the user's configuration folder
// ($XDG_CONFIG_HOME, normally ~/.config). Main thread only.

// Where the entry lives.
QString autostartEntryPath();

// Whether the entry is there (a regular file). The entry's content is not
// looked at: it is ours to write and remove.
bool isAutostartEnabled();

// The entry's text for `binary`: its Exec line runs the program with no
// arguments, the path quoted as the desktop-entry rules ask.
QString autostartEntryText(const QString &binary);

// Writes the entry (atomically, mode 0600) for the running program's binary,
// or removes it. Nothing on success, else a description of the failure
// (the folder cannot be made, the file cannot be written or removed). A
// binary path with a line break cannot be written into an entry and fails.
std::optional<QString> setAutostartEnabled(bool enabled);
