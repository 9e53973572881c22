#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPdfDocument>

#include <memory>
#include <optional>

// PDFs come from anywhere, and the PDF renderer (pdfium, under Qt Pdf)
// trusts what a file says about itself: a page tree that lists itself sends
// it round for ever, and a content stream that inflates to gigabytes is
// inflated whole into memory before a single character is read. So the
// renderer never reads a PDF from the user's folders: qpdf, which reads
// objects one at a time and decodes streams piece by piece, checks the file
// and writes the pages to be read anew, as a document of their own with a
// plain page tree and a fresh cross-reference table, and the renderer reads
// that. It then sees exactly the objects that were checked, whatever the
// two readers would have made of a damaged or ambiguous file. Thread-safe;
// nothing is shared between calls.

// The most nodes (page objects and the nodes above them) a page tree may
// have; a tree that is larger is refused rather than walked to its end.
constexpr int kMaxPdfPageTreeNodes = 1'000'000;

// The most bytes that the content of the pages to be read may decode to,
// counting every content stream of those pages and the forms they draw:
// text pages need a few kilobytes each.
constexpr qint64 kPdfContentBudget = 64 * 1024 * 1024;

// The most pixels an image drawn on the pages to be read may claim (by its
// dictionary, and for JPEG 2000 and JBIG2 by its own headers, which the
// decoders believe): the renderer allocates what an image claims before it
// draws a pixel, whatever size it is drawn at. Bilevel (JBIG2) images take
// one bit a pixel and may claim more. An image over its budget is drawn as
// nothing (a blank pixel); the rest of the page is drawn as usual.
constexpr qint64 kMaxPdfImagePixels = 24'000'000;
constexpr qint64 kMaxPdfBilevelPixels = 128'000'000;

struct BoundedPdf
{
    // The first pages of the file (as many as were asked for, fewer when it
    // has fewer), in order, each with what it inherited from the nodes above
    // it, written as a PDF of their own: what the renderer is given.
    QByteArray document;
    // The pages of the whole file, counted by what its page tree holds,
    // whatever its own /Count claims; a page listed twice counts twice, as a
    // renderer shows it.
    int pageCount = 0;
};

// The PDF open on `fd` (read through a duplicate of the descriptor, which
// stays open with its offset back at 0) with its first `pagesToRead` pages
// for the renderer; absent when the file is refused:
// - qpdf cannot read it as a PDF (not a PDF, damaged beyond repair, locked);
// - its page tree is not a tree: a node with kids is reached twice (a tree
//   that lists itself or an ancestor, or shares a subtree, which a renderer
//   walks again and again), or it has more than kMaxPdfPageTreeNodes nodes;
// - the content of its first `pagesToRead` pages decodes to more than
//   kPdfContentBudget bytes; decoding stops as soon as it does;
// (images of those pages over kMaxPdfImagePixels are blanked, not refused);
// - the pages cannot be written anew.
std::optional<BoundedPdf> boundedPdf(int fd, int pagesToRead);

// Has the renderer load `checked` (what boundedPdf wrote for it) into
// `document`, read from `pages`, which must stay open as long as the
// document is. Gives how many of the first pages may be read: those the
// renderer and the check both found, at most `pagesToRead`; 0 when the
// renderer could not load them.
int loadCheckedPdf(QPdfDocument &document, QBuffer &pages, BoundedPdf checked, int pagesToRead);

// A PDF checked and loaded by the renderer, with what it reads from.
struct OpenedPdf
{
    QBuffer pages; // made first, so it goes after the document
    QPdfDocument document;
    int pageCount = 0; // the first pages that may be read, at least one
};

// The PDF open on `fd` checked (boundedPdf) and loaded (loadCheckedPdf);
// null when it is refused or has no page the renderer can read. The
// document belongs to the calling thread.
std::unique_ptr<OpenedPdf> openBoundedPdf(int fd, int pagesToRead);
