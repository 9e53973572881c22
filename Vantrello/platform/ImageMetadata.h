#pragma once

#include <QString>

// Image metadata (EXIF, IPTC, XMP) through exiv2, which keeps what Qt's image
// writer drops. Thread-safe; nothing is shared between calls.

// Copies the metadata of the image at `from` into the image file at `to`
// (rewriting `to` in place). When the pixels written to `to` were already
// turned upright, `uprightPixels` sets its orientation tag to "normal" so
// that viewers do not turn them a second time. False when either file
// cannot be read or written as an image exiv2 knows; `to` is then either as
// it was or fully rewritten, never half-written.
bool copyImageMetadata(const QString &from, const QString &to, bool uprightPixels);
