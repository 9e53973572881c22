#include "Vantrello/platform/BoundedPdf.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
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

struct PageToRead
{
    QPDFObjectHandle page;
    QPDFObjectHandle resources; // its own, else the nearest ancestor's
};

// Walks the page tree from `root` in page order, keeping the first `wanted`
// pages; gives the number of pages, or nothing when the tree is refused. The
// walk keeps its own stack (a deep tree cannot exhaust the thread's) and its
// own set of the nodes it descended into, so no node is walked twice.
std::optional<int> walkPageTree(QPDFObjectHandle root, int wanted, std::vector<PageToRead> &pages)
{
    struct Step
    {
        QPDFObjectHandle node;
        QPDFObjectHandle resources;
    };
    std::vector<Step> stack{{root, QPDFObjectHandle::newNull()}};
    std::set<QPDFObjGen> descended;
    qint64 nodes = 0;
    int count = 0;
    while (!stack.empty()) {
        Step step = std::move(stack.back());
        stack.pop_back();
        if (!step.node.isDictionary())
            continue;
        ++nodes;
        QPDFObjectHandle resources = step.node.hasKey("/Resources") ? step.node.getKey("/Resources") : step.resources;
        QPDFObjectHandle kids = step.node.getKey("/Kids");
        if (!kids.isArray()) {
            if (count < wanted)
                pages.push_back({step.node, resources});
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
        for (int i = kidCount - 1; i >= 0; --i)
            stack.push_back({kids.getArrayItem(i), resources});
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
bool contentWithinBudget(const std::vector<PageToRead> &pages)
{
    ContentMeter meter(kPdfContentBudget);
    std::set<QPDFObjGen> formsSeen;
    for (const PageToRead &page : pages) {
        for (QPDFObjectHandle stream : contentStreams(page.page)) {
            if (!pipe(stream, meter))
                return false;
        }
        std::vector<QPDFObjectHandle> pending = forms(page.resources);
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

} // namespace

std::optional<int> boundedPdfPageCount(int fd, int pagesToRead)
{
    const int copy = ::dup(fd);
    if (copy < 0)
        return std::nullopt;
    FILE *file = ::fdopen(copy, "rb");
    if (!file) {
        ::close(copy);
        return std::nullopt;
    }
    std::optional<int> pages;
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        FILE *handed = file;
        file = nullptr; // qpdf's from here on, also when it fails
        document.processFile("PDF", handed, true);
        std::vector<PageToRead> toRead;
        pages = walkPageTree(document.getRoot().getKey("/Pages"), std::max(0, pagesToRead), toRead);
        if (pages && !contentWithinBudget(toRead))
            pages.reset();
    } catch (...) {
        // Not a PDF, damaged beyond what qpdf repairs, or locked.
        pages.reset();
    }
    if (file)
        ::fclose(file);
    ::lseek(fd, 0, SEEK_SET);
    return pages;
}
