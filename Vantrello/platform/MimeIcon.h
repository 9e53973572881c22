#pragma once

#include <QImage>
#include <QString>

// The icon of a file's type as the desktop's icon theme draws it, for a
// square of `pixelSize` pixels: the theme icon of the MIME type (found by
// the file's name, or "inode/directory" for a folder), else of its generic
// type, else a plain document picture of our own. Never null.
// Theme icons need a GUI application; without one the picture of our own is
// given. Thread-safe (theme look-ups are serialised); images are cached per
// type and size.
QImage mimeIconImage(const QString &path, int pixelSize);

// Makes the desktop's installed icon themes reachable where the platform
// names none (a bare X11 session, the offscreen platform): adds the XDG
// icon folders to the search path when missing, and makes KDE's "breeze"
// (else "Adwaita"), when it is installed, the fallback theme for names the
// user's theme lacks and the theme where the platform names none. Call from
// the main thread at start-up, before any icon is looked up; calling it again
// changes nothing.
void installIconThemeFallbacks();
