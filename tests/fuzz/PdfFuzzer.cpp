// Feeds arbitrary bytes, as a PDF file, to the check made before the PDF
// renderer opens a document and then to the text reader itself: the page
// tree walk, the content measured against its budget, the pages written
// anew, and the renderer's text layers and page rendering of those pages.
// Besides crashes and sanitizer reports, the fuzzer's timeout catches a
// document that keeps the reader busy (a page tree that loops), its malloc
// limit one that inflates past the budget, and the checks below a text
// longer than the reader's limit.
//
// Text recognition is left out (the stub below finds nothing): tesseract is
// not what is fuzzed here, and one recognition takes a second. Rendering the
// pages that would be recognised still happens.

#include "Vantrello/platform/BoundedPdf.h"
#include "Vantrello/platform/Characters.h"
#include "Vantrello/platform/TextRecognizer.h"
#include "Vantrello/search/TextExtractor.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

std::optional<QStringList> recognizeTextLines(const QImage &, RecognitionLevel)
{
    return std::nullopt;
}

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = ::memfd_create("pdf", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (::write(fd, data, size) == ssize_t(size)) {
        const std::optional<BoundedPdf> checked = boundedPdf(fd, 60);
        check(!checked || checked->pageCount >= 0);
        check(::lseek(fd, 0, SEEK_CUR) == 0);
        // The reader opens files by path; the memory file has one.
        const std::optional<QString> text = TextExtractor::pdfText(QStringLiteral("/proc/self/fd/%1").arg(fd));
        check(!text || Characters::count(*text) <= TextExtractor::textLimit);
        check(!text || checked);
    }
    ::close(fd);
    return 0;
}
