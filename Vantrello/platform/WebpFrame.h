#pragma once

#include <QByteArray>

#include <optional>

// An animated WebP declares a canvas of up to 16,384 × 16,384 pixels on
// which its frames are composed, and a reader allocates it whole (twice,
// with the frame composed onto it): a file of a hundred bytes can cost a
// gigabyte. The program only ever shows the first frame, so it decodes that
// frame alone, as a still image of the frame's own size. Thread-safe; pure
// functions.

// True when the first bytes (at least 12) are those of a WebP file.
bool looksLikeWebp(const QByteArray &head);

// A still WebP to decode in place of `webp`: the data itself when it is a
// still image; for an animation, its first frame alone (its image data, and
// its alpha channel when it has one, at the frame's own size). Absent when
// the data is not a WebP, an animation has no frame, or its first frame's
// size may not be decoded (decodableSize), or a chunk claims more than the
// data holds.
std::optional<QByteArray> stillWebp(const QByteArray &webp);
