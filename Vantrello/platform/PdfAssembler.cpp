/*
 * Gathers the pages of several PDFs into one qpdf document. Both append calls open a source and
 * pass it to Sources::append(), which adds its pages to the output and keeps the source until
 * write() has used it. Exceptions from qpdf stop here and become 0 or false.
 */
#include "Vantrello/platform/PdfAssembler.h"

#include <QFile>
#include <QList>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <vector>

struct PdfAssembler::Sources
{
    QPDF output;
    std::vector<std::unique_ptr<QPDF>> documents;
    QList<QByteArray> buffers; // what documents read from memory point into
    int pages = 0;

    int append(std::unique_ptr<QPDF> document)
    {
        try {
            QPDFPageDocumentHelper into(output);
            int taken = 0;
            for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*document).getAllPages()) {
                // The false puts the page after the last one, which keeps the order of the calls.
                into.addPage(page, false);
                ++taken;
            }
            // Copied pages still draw their stream data from the source, so it must live as long
            // as the output.
            documents.push_back(std::move(document));
            pages += taken;
            return taken;
        } catch (...) {
            return 0;
        }
    }
};

PdfAssembler::PdfAssembler()
    : d(std::make_unique<Sources>())
{
    d->output.setSuppressWarnings(true);
    // Gives the output a valid document without pages; this has to come before the first
    // addPage().
    d->output.emptyPDF();
}

PdfAssembler::~PdfAssembler() = default;

int PdfAssembler::appendFile(const QString &path)
{
    auto document = std::make_unique<QPDF>();
    document->setSuppressWarnings(true);
    try {
        document->processFile(QFile::encodeName(path).constData());
    } catch (...) {
        // Not a PDF, damaged beyond repair, or locked with a password.
        return 0;
    }
    return d->append(std::move(document));
}

int PdfAssembler::appendData(const QByteArray &pdf)
{
    d->buffers.append(pdf);
    // qpdf reads this memory without copying it, so the pointer must come from the copy that the
    // list keeps.
    const QByteArray &kept = d->buffers.constLast();
    auto document = std::make_unique<QPDF>();
    document->setSuppressWarnings(true);
    try {
        document->processMemoryFile("page", kept.constData(), size_t(kept.size()));
    } catch (...) {
        return 0;
    }
    return d->append(std::move(document));
}

int PdfAssembler::pageCount() const
{
    return d->pages;
}

bool PdfAssembler::write(const QString &path)
{
    try {
        QPDFWriter writer(d->output, QFile::encodeName(path).constData());
        writer.write();
        return true;
    } catch (...) {
        return false;
    }
}
