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
// a "%" is run through a symbolic link in the program's data folder
// ("<data folder>/launcher/vantrello"); a plain path removes that link. When
// the data folder's path needs quotes too (a home folder with a space), the
// entry names the link, quoted: that mode splits its list of data folders at
// spaces as well, so it finds no entry there whatever its Exec says, while
// the desktops' own openers read the quotes. Returns why it failed, or
// nothing.
std::optional<QString> registerLauncherEntry(const QString &entryTemplate, const QString &binary);
