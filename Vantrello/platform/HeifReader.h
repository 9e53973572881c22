#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// HEIF/HEIC photos through libheif, which Qt's image plug-ins do not read.
// Every function reads from a descriptor the caller opened (normally with
// openQuietly, so reading never moves the file's access time) through
// positioned reads: the descriptor's offset is left alone and it is not
// closed. Thread-safe; nothing is shared between calls.

// True when the first bytes of a file (at least 12) name a HEIF brand that
// libheif can decode.
bool looksLikeHeif(const QByteArray &head);

// Pixel size of the primary image as stored (before any rotation the file
// asks for); absent when the file cannot be read as HEIF or is too large to
// be decoded (decodableSize).
std::optional<QSize> heifPixelSize(int fd);

// The primary image decoded and turned upright by the file's rotation and
// mirroring; a null image when it cannot be decoded or is too large to be.
// Holds a DecodeSlot while it decodes.
QImage decodeHeif(int fd);
