#pragma once

#include "Vantrello/platform/QuietFile.h"

#include <QImage>
#include <QString>

// Pictures of the contents of images and PDFs, for ThumbnailCache.

// Whether the file's type (by its name) is an image or a PDF, whose
// contents contentThumbnail pictures.
bool hasContentThumbnail(const QString &path);

// The image decoded, or the first page of a PDF rendered on white, made to
// fit a square box of `box` pixels (never enlarged), from `file`, open on
// the file at `path` (whose name gives its type). Null for other types and
// for what cannot be decoded.
//
// These decoders run on whatever lands in the user's folders: the program
// calls this only inside a reader process (ReaderPool), never in its own;
// ThumbnailCache asks a reader for it, handing it the file open.
QImage contentThumbnail(const QString &path, const QuietFile &file, int box);
