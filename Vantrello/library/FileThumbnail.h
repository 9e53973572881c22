#pragma once

#include <QImage>
#include <QString>

// A picture of a file's contents made to fit a square box of `box` pixels,
// never enlarged: an image decoded, the first page of a PDF rendered on
// white, else the thumbnail another program left in the desktop's thumbnail
// cache. Null when there is none. Only regular files are read, without
// touching their access time.
//
// These decoders run on whatever lands in the user's folders: the program
// calls this only inside a reader process (ReaderPool), never in its own;
// ThumbnailCache asks a reader for it.
QImage fileThumbnail(const QString &path, int box);
