#pragma once

#include <QByteArray>
#include <QtEndian>

// Fields of little-endian file formats (RIFF, WebP, GIF), read and written.

// The 16-bit field at `at` (the caller has checked that it is inside `data`).
inline int littleEndian16(const QByteArray &data, qsizetype at)
{
    return uchar(data[at]) | uchar(data[at + 1]) << 8;
}

// The low 16 bits of `value`, low byte first.
inline QByteArray littleEndian16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8 & 0xFF);
}

// The 24-bit field at `at` (the caller has checked that it is inside `data`).
inline int littleEndian24(const QByteArray &data, qsizetype at)
{
    return uchar(data[at]) | uchar(data[at + 1]) << 8 | uchar(data[at + 2]) << 16;
}

// The low 24 bits of `value`, low byte first.
inline QByteArray littleEndian24(int value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8 & 0xFF) + char(value >> 16 & 0xFF);
}

inline QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
