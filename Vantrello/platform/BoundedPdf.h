#pragma once

#include <QtGlobal>

#include <optional>

// PDFs come from anywhere, and the PDF renderer (pdfium, under Qt Pdf)
// trusts what a file says about itself: a page tree that lists itself sends
// it round for ever, and a content stream that inflates to gigabytes is
// inflated whole into memory before a single character is read. So before
// the renderer opens a PDF, its structure is checked here through qpdf,
// which reads objects one at a time and decodes streams piece by piece.
// Thread-safe; nothing is shared between calls.

// The most nodes (page objects and the nodes above them) a page tree may
// have; a tree that is larger is refused rather than walked to its end.
constexpr int kMaxPdfPageTreeNodes = 1'000'000;

// The most bytes that the content of the pages to be read may decode to,
// counting every content stream of those pages and the forms they draw:
// text pages need a few kilobytes each.
constexpr qint64 kPdfContentBudget = 64 * 1024 * 1024;

// The number of pages of the PDF open on `fd` (read through a duplicate of
// the descriptor, which stays open with its offset back at 0) when
// the renderer may safely read its first `pagesToRead` pages; absent when
// the file is refused:
// - qpdf cannot read it as a PDF (not a PDF, damaged beyond repair, locked);
// - its page tree is not a tree: a node with kids is reached twice (a tree
//   that lists itself or an ancestor, or shares a subtree, which the
//   renderer would walk again and again), or it has more than
//   kMaxPdfPageTreeNodes nodes;
// - the content of its first `pagesToRead` pages decodes to more than
//   kPdfContentBudget bytes; decoding stops as soon as it does.
// The count is that of the page objects found, whatever the file's own
// /Count claims; a page listed twice counts twice, as the renderer shows it.
std::optional<int> boundedPdfPageCount(int fd, int pagesToRead);
