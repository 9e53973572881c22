#pragma once

#include <QByteArray>

#include <optional>

// A GIF's "logical screen" is a canvas of up to 65,535 × 65,535 pixels on
// which its frames are drawn; a file of a few kilobytes can declare a canvas
// of half a gigabyte around a frame of one pixel, and a reader allocates,
// fills and scales all of it. The program only ever shows a GIF's first
// frame, so it decodes that frame alone, on a canvas of the frame's own
// size. Thread-safe; pure functions.

// Pixels that one byte of a frame's LZW data can stand for at most: a code
// of 12 bits names a string of at most 4,096 pixels.
constexpr qint64 kGifMaxPixelsPerByte = 4096 * 8 / 12 + 1;

// True when the first bytes are a GIF signature.
bool looksLikeGif(const QByteArray &head);

// A GIF holding only the first frame of `gif`, at the top left of a canvas of
// the frame's size, with the colour tables and the transparency of that
// frame and nothing else (no later frames, comments or loop counts). Absent
// when `gif` is not a GIF, has no frame, or the frame's size may not be
// decoded (decodableSize) or is more than its LZW data could fill. A frame
// cut off by the end of the data keeps what there is of it.
std::optional<QByteArray> firstGifFrame(const QByteArray &gif);
