#pragma once

#include <QByteArray>
#include <QList>

// PDF files written object by object, for tests of readers that must survive
// hostile documents: every object exactly as given, with a correct cross-
// reference table so that nothing is left to a reader's repairs.
namespace CraftedPdf {

// A document of these objects, numbered from 1; object 1 is the catalogue.
QByteArray document(const QList<QByteArray> &objects);

// A stream object: the dictionary's entries (without /Length) and its data.
QByteArray stream(const QByteArray &entries, const QByteArray &data);

// A zlib stream of `count` copies of `byte`, compressed piece by piece (a
// gigabyte is never held).
QByteArray deflatedRun(char byte, qint64 count);

// A page's content that shows `text` in Helvetica.
QByteArray textContent(const QByteArray &text);

// A well-formed one-page document whose page shows `text`.
QByteArray textPage(const QByteArray &text);

// A page tree that lists itself (/Kids [2 0 R 3 0 R 2 0 R], /Count
// 2147483647) around a page that shows `text`. About 600 bytes.
QByteArray selfListingTree(const QByteArray &text);

// One page showing `text` from a small content stream, followed by a
// Flate-compressed content stream that inflates to `inflatedBytes` of blanks
// (1.5 GB come from about 6.5 MB).
QByteArray inflatingContent(const QByteArray &text, qint64 inflatedBytes);

// One page, no text, covered by one image: its dictionary's entries
// (/Width, /Height, /Filter...; without /Length) and its stored data.
QByteArray imagePage(const QByteArray &imageEntries, const QByteArray &imageData);

// A JPEG 2000 codestream's first markers claiming an image of `side` ×
// `side` pixels of three components, and nothing else of it.
QByteArray claimingJpx(quint32 side);

// A JBIG2 stream (as a PDF embeds it) whose page claims `side` × `side`
// pixels, and nothing else.
QByteArray claimingJbig2(quint32 side);

} // namespace CraftedPdf
