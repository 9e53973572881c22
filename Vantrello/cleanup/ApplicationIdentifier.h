#pragma once

#include <QString>

// The identifier an application gives itself, standing in for a bundle
// identifier:
// - an application folder "Name.app": the CFBundleIdentifier of its
//   Contents/Info.plist (an XML property list; binary ones are not read);
// - a launcher "name.desktop": its desktop-file ID, the file name without
//   ".desktop" (reverse-DNS by freedesktop convention, e.g. "org.gnome.Maps");
// - anything else, or a file that cannot be read: the empty string.
// Reads without changing the file's access time. Safe from any thread.
QString applicationIdentifier(const QString &path);
