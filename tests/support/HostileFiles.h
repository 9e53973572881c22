#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Small files made to defeat decoders, written by the tests and benchmarks
// (no binary fixtures).
namespace HostileFiles {

// A PDF of about 400 bytes whose page tree lists itself among its own kids
// (/Kids [2 0 R 3 0 R 2 0 R]) and claims 2,147,483,647 pages.
QByteArray selfListingPdf();

// A PDF with one page whose content stream, a few MB compressed, inflates to
// `inflatedBytes` of blanks. Written straight to `path` (the stream is
// compressed piece by piece, so making it costs little memory); true when
// written.
bool writeInflatingPdf(const QString &path, qint64 inflatedBytes);

// A progressive grey JPEG of `size` whose last scan is repeated `repeats`
// times: every scan makes the decoder go over all of the image's blocks
// again.
QByteArray repeatedScanJpeg(const QSize &size, int repeats);

} // namespace HostileFiles
