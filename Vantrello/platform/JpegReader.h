#pragma once

#include <QByteArray>
#include <QImage>

// JPEG through libjpeg itself rather than Qt's reader, for the limits that
// reader cannot set. A progressive JPEG is read scan by scan, each scan a
// pass over the whole image: a small file that repeats its scans thousands
// of times would keep a decoder busy for hours, so reading stops after
// maxJpegScans of them. libjpeg's own working memory (the coefficients it
// keeps for a progressive image) is held to what the largest decodable
// image may take, and the image is decoded at the smallest of libjpeg's
// scales that still covers the size wanted. Thread-safe; nothing is shared
// between calls.

// Real progressive files have about ten scans; libjpeg's own tools refuse
// files with several hundred. A large image gets fewer, so that the passes
// cost no more than kMaxJpegScans over 16 megapixels (a second or two), but
// never fewer than kMinJpegScans.
constexpr int kMaxJpegScans = 100;
constexpr int kMinJpegScans = 20;
constexpr qint64 kJpegScanPixels = qint64(kMaxJpegScans) * 4096 * 4096;

// The scans read of an image of this many pixels at most.
int maxJpegScans(qint64 pixels);

// True when the first bytes are those of a JPEG (SOI and a marker).
bool looksLikeJpeg(const QByteArray &head);

// The JPEG data decoded as stored (not turned by its orientation) at the
// smallest scale of 1/8, 2/8 … 8/8 whose longer side still reaches
// `longestSide` (0 decodes at full size): RGB32, or Grayscale8 for grey
// images. Null when the data is not a JPEG libjpeg reads, its size may not
// be decoded (decodableSize), it has more than maxJpegScans scans, or
// decoding needs more memory than the largest decodable image.
QImage decodeJpeg(const QByteArray &data, int longestSide);
