#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A new PDF document put together from the pages of other PDFs, through qpdf.
// Pages are appended as copies, in the order of the calls; the sources are
// read again when the document is written, so they must stay in place until
// then. One thread at a time.
class PdfAssembler
{
public:
    PdfAssembler();
    ~PdfAssembler();
    PdfAssembler(const PdfAssembler &) = delete;
    PdfAssembler &operator=(const PdfAssembler &) = delete;

    // Appends every page of the PDF file; gives the number of pages taken,
    // 0 when the file does not open as a PDF (damaged, or locked with a
    // password).
    int appendFile(const QString &path);
    // The same for a PDF held in memory.
    int appendData(const QByteArray &pdf);

    int pageCount() const;

    // Writes the document to the path (replacing what is there: give it a
    // file of your own). False when writing fails.
    bool write(const QString &path);

private:
    struct Sources;
    std::unique_ptr<Sources> d;
};
