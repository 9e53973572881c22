#pragma once

#include <QString>

#include <optional>

// The launcher entry that makes the program the current user's handler of
// "vantrello:" links: "vantrello.desktop" in the user's applications folder
// (normally ~/.local/share/applications).
QString launcherEntryPath();

// `entryTemplate` (the program's desktop entry) with its Exec line running
// `program` with the link.
QString launcherEntryText(const QString &entryTemplate, const QString &program);

// Writes the launcher entry for the program at `binary`. xdg-open's generic
// mode (on desktops it does not recognise) cuts the Exec value at spaces and
// reads no quotes or escapes, so a binary whose path must be quoted or holds
// a "%" is run through a symbolic link in the program's data folder, whose
// path needs neither (when it does too, the quoted path is written and that
// mode cannot run it). Returns why it failed, or nothing.
std::optional<QString> registerLauncherEntry(const QString &entryTemplate, const QString &binary);
