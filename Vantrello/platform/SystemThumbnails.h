#pragma once

#include <QImage>
#include <QString>

// A thumbnail that another program (a file manager) already made for the
// file, from the desktop's shared thumbnail cache
// ($XDG_CACHE_HOME/thumbnails/{normal,large,x-large,xx-large}/<md5 of the
// file URI>.png). The smallest cached size that covers `pixelSize` is
// preferred, else the largest there is. A thumbnail made for another file
// or for an earlier version of the file (its recorded URI or modification
// time differ) does not count. Null when there is none. Reads only the
// cache, never the file; thread-safe.
QImage cachedSystemThumbnail(const QString &path, int pixelSize);

// The name the cache gives the thumbnails of a file: the MD5 of its file
// URI in hexadecimal, plus ".png".
QString systemThumbnailName(const QString &path);
