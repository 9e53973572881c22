#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

// PNG files put together chunk by chunk, for tests of readers that must
// survive hostile images: lengths, CRCs and pixel data exactly as given.
namespace CraftedPng {

// One chunk: length (the data's, unless `claimedLength` is given), type,
// data and the CRC of type and data.
QByteArray chunk(const char *type, const QByteArray &data, qint64 claimedLength = -1);

// The signature and an IHDR chunk for an 8-bit RGB image of this size.
QByteArray start(const QSize &size);

// IDAT and IEND chunks holding the pixels of a width × height 8-bit RGB
// image whose every byte is `value`.
QByteArray pixels(const QSize &size, char value);

// A zTXt chunk that claims 2 GB the file does not have: what a PNG reader
// allocates for the claimed chunk is the attack.
QByteArray claimedTextChunk();

// A complete zTXt chunk that unpacks to `unpackedBytes`.
QByteArray textBombChunk(qint64 unpackedBytes);

// A 1 × 1 image with the chunk between its header and its pixel data. With
// claimedTextChunk(), 84 bytes.
QByteArray oneByOneWith(const QByteArray &chunk);

} // namespace CraftedPng
