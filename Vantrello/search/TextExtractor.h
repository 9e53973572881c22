#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/Debouncer.h"
#include "Vantrello/platform/QuietFile.h"
#include "Vantrello/platform/ReadScope.h"

#include <QImage>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the text of one file of the library on this machine: text recognised
// in images, the text layer of PDFs (recognising rendered pages when there is
// none), and plain-text documents and source code read as UTF-8. Also decides
// which files are worth reading, and offers a downscaled upright image and the
// pixel size of an image file.
//
// Stateless functions: all are synchronous, may run on any thread at once and
// never report errors (an unreadable file reads as empty). They block for as
// long as recognition takes, so callers run them off the main thread. The
// user's files are only ever read, and without moving their access time.
namespace TextExtractor {

// The outcome of reading one file.
struct Result
{
    // Read or recognised text, lines of recognised text joined with "\n"; at
    // most textLimit characters; empty when nothing was found.
    QString text;
    // Image classification labels, most confident first, at most 12. No
    // classifier is available on this platform, so this is always empty.
    QStringList labels;
};

// Every text returned is cut to this many user-perceived characters.
inline constexpr qsizetype textLimit = 20000;

// Extensions of documents read as plain text: txt md markdown csv tex log.
const QSet<QString> &textExtensions();
// Image extensions never read: svg gif ico icns psd ai eps.
const QSet<QString> &skippedImageExtensions();

// True when the file is of a kind and size that the text index reads: code
// below 1,000,000 bytes, PDFs below 150,000,000, text documents below
// 2,000,000, images (but the skipped extensions) below 40,000,000.
bool canExtract(const FileItem &item);

// Reads the file by its kind: a PDF document through pdfText, an image
// through recognition of its downscaled image (2,400 pixels at most), any
// other file as UTF-8 (empty unless the whole file is valid UTF-8). Does not
// apply canExtract, but reads only what it would allow by the file's apparent
// length: a file whose length reaches its kind's limit (2,000,000 bytes for
// anything read as UTF-8 that is not code) reads as empty, however little of
// it is on disk, and no more than that limit is ever read. Only a regular
// file is read, never through a symbolic link at its path, and only when
// `scope` admits its real path. Once `cancelled` is set, reading stops at
// the next chunk or page and the result is empty.
Result extract(const FileItem &item, bool accurate, const ReadScope &scope = ReadScope(),
               const CancellationToken &cancelled = CancellationToken());

// The same, for the file already open as `file` (a reader is handed the
// user's files open): `item` says what kind of file it is.
Result extract(const FileItem &item, const QuietFile &file, bool accurate,
               const CancellationToken &cancelled = CancellationToken());

// Recognised text and labels of an image.
Result analyze(const QImage &image, bool accurate);

// Recognised text of an image; absent when recognition could not run.
std::optional<QString> recognizeText(const QImage &image, bool accurate);

// The text of a PDF: the text layers of its first 60 pages (fewer once more
// than textLimit characters are collected), each followed by "\n"; when that
// is only white space, the recognised text of its first three pages rendered
// at 1,800 pixels, each followed by "\n". Absent when the file cannot be
// opened as a PDF, or is refused before the renderer opens it (see
// BoundedPdf: a page tree that is not a tree, or pages whose content
// decodes to more than its budget); pages are counted by what the page tree
// holds, whatever the file claims.
std::optional<QString> pdfText(const QString &path);

// The file's first image, turned upright by its orientation and no larger
// than `maxPixelSize` on its longer side (smaller images keep their size).
// HEIF/HEIC photos included. Absent when the file cannot be decoded.
std::optional<QImage> downscaledImage(const QString &path, int maxPixelSize);

// Pixel width and height of the file's first image as stored; absent when the
// file cannot be read as an image.
std::optional<QSizeF> imageProperties(const QString &path);

} // namespace TextExtractor
