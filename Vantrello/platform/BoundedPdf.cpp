#include "Vantrello/platform/BoundedPdf.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// Counts decoded bytes and throws them away; past the budget it stops the
// decoder that feeds it, so a stream that would inflate to gigabytes is
// given up after the budget, not after it has all come out.
class ContentMeter : public Pipeline
{
public:
    explicit ContentMeter(qint64 budget)
        : Pipeline("content meter", nullptr)
        , m_left(budget)
    {
    }

    void write(unsigned char const *, size_t length) override
    {
        if (m_left < 0 || qint64(length) > m_left) {
            m_left = -1;
            throw std::length_error("PDF content over budget");
        }
        m_left -= qint64(length);
    }

    void finish() override {}

    bool overBudget() const { return m_left < 0; }

private:
    qint64 m_left;
};

// What a page takes from the nodes above it when it does not say itself.
const std::array<const char *, 4> kInheritedKeys = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

// Walks the page tree from `root` in page order, keeping the first `wanted`
// pages, each given what it inherits; gives the number of pages, or nothing
// when the tree is refused. The walk keeps its own stack (a deep tree
// cannot exhaust the thread's) and its own set of the nodes it descended
// into, so no node is walked twice.
std::optional<int> walkPageTree(QPDFObjectHandle root, int wanted, std::vector<QPDFObjectHandle> &pages)
{
    struct Step
    {
        QPDFObjectHandle node;
        QPDFObjectHandle inherited; // a dictionary of the inherited keys
    };
    std::vector<Step> stack{{root, QPDFObjectHandle::newDictionary()}};
    std::set<QPDFObjGen> descended;
    qint64 nodes = 0;
    int count = 0;
    while (!stack.empty()) {
        Step step = std::move(stack.back());
        stack.pop_back();
        if (!step.node.isDictionary())
            continue;
        ++nodes;
        QPDFObjectHandle kids = step.node.getKey("/Kids");
        if (!kids.isArray()) {
            if (count < wanted) {
                for (const char *key : kInheritedKeys) {
                    if (!step.node.hasKey(key) && step.inherited.hasKey(key))
                        step.node.replaceKey(key, step.inherited.getKey(key));
                }
                pages.push_back(step.node);
            }
            ++count;
            continue;
        }
        if (step.node.isIndirect() && !descended.insert(step.node.getObjGen()).second)
            return std::nullopt;
        const int kidCount = kids.getArrayNItems();
        // Nodes waiting count too: a node listing millions of kids is
        // refused before they are all held.
        if (nodes + qint64(stack.size()) + kidCount > kMaxPdfPageTreeNodes)
            return std::nullopt;
        QPDFObjectHandle inherited = step.inherited.shallowCopy();
        for (const char *key : kInheritedKeys) {
            if (step.node.hasKey(key))
                inherited.replaceKey(key, step.node.getKey(key));
        }
        for (int i = kidCount - 1; i >= 0; --i)
            stack.push_back({kids.getArrayItem(i), inherited});
    }
    return count;
}

std::vector<QPDFObjectHandle> contentStreams(QPDFObjectHandle page)
{
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isStream())
        return {contents};
    std::vector<QPDFObjectHandle> streams;
    if (contents.isArray()) {
        for (QPDFObjectHandle item : contents.aitems())
            if (item.isStream())
                streams.push_back(item);
    }
    return streams;
}

// The forms (XObjects drawn like pages) named in a resource dictionary.
std::vector<QPDFObjectHandle> forms(QPDFObjectHandle resources)
{
    std::vector<QPDFObjectHandle> found;
    if (!resources.isDictionary())
        return found;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary())
        return found;
    for (auto &[name, xobject] : xobjects.ditems()) {
        if (xobject.isStream() && xobject.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
            found.push_back(xobject);
    }
    return found;
}

bool pipe(QPDFObjectHandle stream, ContentMeter &meter)
{
    try {
        stream.pipeStreamData(&meter, nullptr, 0, qpdf_dl_specialized, true, false);
    } catch (const std::length_error &) {
        // qpdf may pass the meter's stop on rather than keep it.
    }
    return !meter.overBudget();
}

// Whether the content of the pages, and of the forms they can draw (each
// form once, however many pages name it), decodes within the budget.
bool contentWithinBudget(const std::vector<QPDFObjectHandle> &pages)
{
    ContentMeter meter(kPdfContentBudget);
    std::set<QPDFObjGen> formsSeen;
    for (QPDFObjectHandle page : pages) {
        for (QPDFObjectHandle stream : contentStreams(page)) {
            if (!pipe(stream, meter))
                return false;
        }
        std::vector<QPDFObjectHandle> pending = forms(page.getKey("/Resources"));
        while (!pending.empty()) {
            QPDFObjectHandle form = pending.back();
            pending.pop_back();
            if (!formsSeen.insert(form.getObjGen()).second)
                continue;
            if (!pipe(form, meter))
                return false;
            for (QPDFObjectHandle inner : forms(form.getDict().getKey("/Resources")))
                pending.push_back(inner);
        }
    }
    return true;
}

// The pages as a document of their own, their streams copied as they are
// (nothing is decoded again).
QByteArray written(const std::vector<QPDFObjectHandle> &pages)
{
    QPDF output;
    output.setSuppressWarnings(true);
    output.emptyPDF();
    QPDFPageDocumentHelper into(output);
    for (QPDFObjectHandle page : pages)
        into.addPage(QPDFPageObjectHelper(page), false);
    QPDFWriter writer(output);
    writer.setOutputMemory();
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

} // namespace

std::optional<BoundedPdf> boundedPdf(int fd, int pagesToRead)
{
    const int copy = ::dup(fd);
    if (copy < 0)
        return std::nullopt;
    FILE *file = ::fdopen(copy, "rb");
    if (!file) {
        ::close(copy);
        return std::nullopt;
    }
    std::optional<BoundedPdf> checked;
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        FILE *handed = file;
        file = nullptr; // qpdf's from here on, also when it fails
        document.processFile("PDF", handed, true);
        std::vector<QPDFObjectHandle> toRead;
        const std::optional<int> pages =
            walkPageTree(document.getRoot().getKey("/Pages"), std::max(0, pagesToRead), toRead);
        if (pages && contentWithinBudget(toRead))
            checked = BoundedPdf{written(toRead), *pages};
    } catch (...) {
        // Not a PDF, damaged beyond what qpdf repairs, locked, or its pages
        // could not be written.
        checked.reset();
    }
    if (file)
        ::fclose(file);
    ::lseek(fd, 0, SEEK_SET);
    return checked;
}

int loadCheckedPdf(QPdfDocument &document, QBuffer &pages, BoundedPdf checked, int pagesToRead)
{
    pages.setData(std::move(checked.document));
    pages.open(QIODevice::ReadOnly);
    document.load(&pages);
    if (document.status() != QPdfDocument::Status::Ready)
        return 0;
    return std::max(0, std::min({document.pageCount(), checked.pageCount, pagesToRead}));
}

std::unique_ptr<OpenedPdf> openBoundedPdf(int fd, int pagesToRead)
{
    std::optional<BoundedPdf> checked = boundedPdf(fd, pagesToRead);
    if (!checked)
        return nullptr;
    auto opened = std::make_unique<OpenedPdf>();
    opened->pageCount = loadCheckedPdf(opened->document, opened->pages, std::move(*checked), pagesToRead);
    if (opened->pageCount < 1)
        return nullptr;
    return opened;
}
