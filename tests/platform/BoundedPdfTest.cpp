/*
 * Runs boundedPdf over small PDFs built in memory and checks which it refuses, how many pages it
 * counts and what it hands on to be rendered. Each case passes through checked, which puts the
 * bytes in a temporary file because boundedPdf takes a descriptor; pageCount reduces that result
 * to a number or a refusal. The last test parses the returned document with qpdf instead, to look
 * at the pages themselves.
 */
#include "Vantrello/platform/BoundedPdf.h"
#include "support/CraftedPdf.h"

#include <QTemporaryFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace CraftedPdf;

// An object's number is its place in the list given to document, counted from 1. These constants
// therefore fit together only with the catalogue first, the root of the page tree second, kPage
// third and kContent fourth; further objects start at 5.
const QByteArray kCatalogue = "<< /Type /Catalog /Pages 2 0 R >>";
const QByteArray kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>";
const QByteArray kContent = stream({}, textContent("Hello"));

std::optional<BoundedPdf> checked(const QByteArray &pdf, int pagesToRead)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    file.write(pdf);
    // boundedPdf reads through the descriptor, so bytes still in QFile's own buffer would be
    // missing from what it sees.
    file.flush();
    std::optional<BoundedPdf> bounded = boundedPdf(file.handle(), pagesToRead);
    // Seeking by 0 from the current place moves nothing and returns the offset. Writing left it at
    // the end of the data, so 0 here means that boundedPdf put it back, for refused files too.
    EXPECT_EQ(::lseek(file.handle(), 0, SEEK_CUR), 0) << "the descriptor is left at the start";
    return bounded;
}

// Keeps a refusal (nullopt) apart from a document that is accepted with 0 pages.
std::optional<int> pageCount(const QByteArray &pdf, int pagesToRead)
{
    const std::optional<BoundedPdf> bounded = checked(pdf, pagesToRead);
    return bounded ? std::optional<int>(bounded->pageCount) : std::nullopt;
}

TEST(BoundedPdfTest, CountsThePagesOfTreesAndRefusesWhatIsNoTree)
{
    struct Case
    {
        const char *name;
        QByteArray pdf;
        std::optional<int> pages;
    };
    // Counts come from walking /Kids, not from /Count: the entry claiming 2147483647 pages has
    // one. A page listed twice counts twice, while an intermediate node reached twice is refused.
    const QList<Case> cases = {
        {"one page", textPage("Hello"), 1},
        {"a page listed twice", document({kCatalogue, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", kPage, kContent}),
         2},
        {"a /Count that lies", document({kCatalogue, "<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>", kPage, kContent}),
         1},
        {"no pages", document({kCatalogue, "<< /Type /Pages /Kids [] /Count 0 >>"}), 0},
        {"a tree that lists itself", selfListingTree("Hello"), std::nullopt},
        // 5 lists 6 twice and 6 lists 5: a loop one level down.
        {"a loop below the root",
         document({kCatalogue, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>", kPage, kContent,
                   "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 3 0 R] /Count 1 >>",
                   "<< /Type /Pages /Parent 5 0 R /Kids [5 0 R] /Count 1 >>"}),
         std::nullopt},
        // A subtree listed twice is walked twice by a renderer, and each
        // level doubles it: a few objects could stand for 2^n pages.
        {"a shared subtree",
         document({kCatalogue, "<< /Type /Pages /Kids [5 0 R 5 0 R] /Count 2 >>", kPage, kContent,
                   "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>"}),
         std::nullopt},
        {"not a PDF", "%PDF-1.4 nothing else", std::nullopt},
        {"a page tree that is no dictionary", document({"<< /Type /Catalog /Pages 7 >>"}), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pageCount(c.pdf, 60), c.pages) << c.name;
}

TEST(BoundedPdfTest, RefusesContentThatInflatesPastTheBudgetAndStopsThere)
{
    // Within the budget: read.
    EXPECT_EQ(pageCount(inflatingContent("Hello", 10'000'000), 60), 1);
    // Four times the budget: refused, after inflating little more than it.
    const QByteArray bomb = inflatingContent("Hello", 4 * kPdfContentBudget);
    // Shows that the file itself is small, so the refusal below has to come from the inflated
    // size.
    EXPECT_LT(bomb.size(), 2'000'000);
    EXPECT_EQ(pageCount(bomb, 60), std::nullopt);
    // The pages that are not to be read are not measured: a thumbnail of
    // the first page reads past a large second page.
    const QByteArray later = document({kCatalogue, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>", kPage, kContent,
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>",
                                       stream("/Filter /FlateDecode", deflatedRun(' ', 2 * kPdfContentBudget))});
    // The count covers the whole tree even when fewer pages are read: the answer is 2 although
    // only the first page's content is measured. Asking for both brings in the second stream,
    // twice the budget, and the same file is refused.
    EXPECT_EQ(pageCount(later, 1), 2);
    EXPECT_EQ(pageCount(later, 2), std::nullopt);
}

TEST(BoundedPdfTest, FormsCountTowardsTheBudgetOnceEach)
{
    // A page that draws a form whose content inflates past the budget, and
    // the form names itself as one of its own forms.
    const QByteArray form = stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Me 5 0 R >> >>"
                                   " /Filter /FlateDecode",
                                   deflatedRun(' ', 2 * kPdfContentBudget));
    // The form is object 5, reached through the page's /Resources. The content stream is the same
    // small kContent as elsewhere, so the form's own data is what exceeds the budget.
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X 5 0 R >> >>"
                            " /Contents 4 0 R >>";
    EXPECT_EQ(pageCount(document({kCatalogue, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page, kContent, form}), 60),
              std::nullopt);
    // The same loop with a few bytes of content is accepted, which shows that the refusal above is
    // due to size and that a form naming itself is no reason to refuse.
    const QByteArray small = stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Me 5 0 R >> >>",
                                    "0 0 m");
    EXPECT_EQ(pageCount(document({kCatalogue, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page, kContent, small}), 60), 1);
}

TEST(BoundedPdfTest, TheRendererIsGivenThePagesToReadWrittenAnew)
{
    // Three pages under two levels; the second takes its resources and
    // media box from the node above it.
    const QByteArray page3 = "<< /Type /Page /Parent 5 0 R /Contents 4 0 R >>";
    // Reading order follows /Kids, not object numbers: 2 lists 5 and 7, and 5 lists 6 and 3, so
    // the pages are 6, 3, 7. The first two are those below node 5.
    QByteArray pdf = document({kCatalogue, "<< /Type /Pages /Kids [5 0 R 7 0 R] /Count 3 >>", page3, kContent,
                               "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 3 0 R] /Count 2 /MediaBox [0 0 300 400]"
                               " /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
                               "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>"});
    const std::optional<BoundedPdf> two = checked(pdf, 2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->pageCount, 3);
    QPDF written;
    // qpdf reads from this buffer without taking a copy, so the bytes in two must outlive written.
    written.processMemoryFile("written", two->document.constData(), size_t(two->document.size()));
    std::vector<QPDFObjectHandle> pages;
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(written).getAllPages())
        pages.push_back(page.getObjectHandle());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].getKey("/MediaBox").unparseResolved(), "[ 0 0 100 100 ]");
    // getKey looks in the page's own dictionary and not in its parents. Finding the box and the
    // font of node 5 here means they were written into the page itself.
    EXPECT_EQ(pages[1].getKey("/MediaBox").unparseResolved(), "[ 0 0 300 400 ]");
    EXPECT_TRUE(pages[1].getKey("/Resources").getKey("/Font").hasKey("/F1"));
}

} // namespace
