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

// The XObjects of `subtype` ("/Form", "/Image") named in a resource
// dictionary.
std::vector<QPDFObjectHandle> xobjectsOf(QPDFObjectHandle resources, const std::string &subtype)
{
    std::vector<QPDFObjectHandle> found;
    if (!resources.isDictionary())
        return found;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary())
        return found;
    for (auto &[name, xobject] : xobjects.ditems()) {
        if (xobject.isStream() && xobject.getDict().getKey("/Subtype").isNameAndEquals(subtype))
            found.push_back(xobject);
    }
    return found;
}

// The forms (XObjects drawn like pages) named in a resource dictionary.
std::vector<QPDFObjectHandle> forms(QPDFObjectHandle resources)
{
    return xobjectsOf(resources, "/Form");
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

// Keeps the first bytes piped to it; past them it stops the decoder.
class LeadingBytes : public Pipeline
{
public:
    explicit LeadingBytes(qsizetype wanted)
        : Pipeline("leading bytes", nullptr)
        , m_wanted(wanted)
    {
    }

    void write(unsigned char const *data, size_t length) override
    {
        const qsizetype kept = std::min<qsizetype>(qsizetype(length), m_wanted - m_bytes.size());
        m_bytes.append(reinterpret_cast<const char *>(data), kept);
        if (m_bytes.size() >= m_wanted)
            throw std::length_error("enough bytes");
    }

    void finish() override { m_whole = true; }

    QByteArray bytes() const { return m_bytes; }
    // Whether the stream ended within the bytes kept.
    bool whole() const { return m_whole; }

private:
    qsizetype m_wanted;
    QByteArray m_bytes;
    bool m_whole = false;
};

// How many of a stream's stored bytes are read for the headers of its image.
constexpr qsizetype kImageHeaderBytes = 4 << 20;

quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 | quint32(uchar(bytes[at + 2])) << 8
         | quint32(uchar(bytes[at + 3]));
}

// The samples a JPEG 2000 codestream claims (its SIZ marker: the image's
// area times its components); absent when there is no such marker.
std::optional<qint64> jpxSamples(const QByteArray &bytes)
{
    const qsizetype siz = bytes.indexOf(QByteArrayLiteral("\xff\x4f\xff\x51"));
    // Marker, length, capabilities, then four 32-bit sizes and offsets, four
    // of the tiles, and the number of components.
    constexpr qsizetype kSizBytes = 4 + 2 + 2 + 32 + 2;
    if (siz < 0 || bytes.size() < siz + kSizBytes)
        return std::nullopt;
    const qsizetype at = siz + 8;
    const qint64 width = qint64(bigEndian32(bytes, at)) - bigEndian32(bytes, at + 8);
    const qint64 height = qint64(bigEndian32(bytes, at + 4)) - bigEndian32(bytes, at + 12);
    const qint64 components = quint16(uchar(bytes[at + 32])) << 8 | uchar(bytes[at + 33]);
    return std::max<qint64>(width, 0) * std::max<qint64>(height, 0) * std::max<qint64>(components, 1);
}

// The largest area a JBIG2 stream's page or regions claim; absent when
// its segments cannot all be walked within the bytes read.
std::optional<qint64> jbig2Pixels(const QByteArray &bytes, bool whole)
{
    // Page information, and the regions (text, pattern, halftone, generic,
    // refinement) that each hold a bitmap of their stated size.
    const std::set<int> sized = {48, 4, 6, 7, 16, 20, 22, 23, 36, 38, 39, 40, 42, 43};
    qint64 largest = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (bytes.size() < at + 6)
            return std::nullopt;
        const quint32 number = bigEndian32(bytes, at);
        const int flags = uchar(bytes[at + 4]);
        qint64 referred = uchar(bytes[at + 5]) >> 5;
        qsizetype header = at + 6;
        if (referred == 7) {
            if (bytes.size() < at + 9)
                return std::nullopt;
            referred = bigEndian32(bytes, at + 5) & 0x1fffffff;
            header = at + 5 + 4 + (referred + 8) / 8;
        }
        header += referred * (number <= 256 ? 1 : number <= 65536 ? 2 : 4) + ((flags & 0x40) ? 4 : 1);
        if (bytes.size() < header + 4)
            return std::nullopt;
        const quint32 length = bigEndian32(bytes, header);
        const qsizetype data = header + 4;
        if (length == 0xffffffff)
            return std::nullopt; // a length known only at its end
        if (sized.count(flags & 0x3f)) {
            if (bytes.size() < data + 8)
                return std::nullopt;
            largest = std::max(largest, qint64(bigEndian32(bytes, data)) * bigEndian32(bytes, data + 4));
        }
        at = data + qsizetype(length);
    }
    if (!whole && at >= bytes.size())
        return std::nullopt;
    return largest;
}

bool hasFilter(QPDFObjectHandle dictionary, const char *name)
{
    QPDFObjectHandle filter = dictionary.getKey("/Filter");
    if (filter.isNameAndEquals(name))
        return true;
    if (filter.isArray()) {
        for (QPDFObjectHandle item : filter.aitems())
            if (item.isNameAndEquals(name))
                return true;
    }
    return false;
}

// Whether an image claims no more than its budget, by its dictionary and
// by the headers its decoder reads.
bool imageWithinBudget(QPDFObjectHandle image)
{
    QPDFObjectHandle dictionary = image.getDict();
    QPDFObjectHandle width = dictionary.getKey("/Width");
    QPDFObjectHandle height = dictionary.getKey("/Height");
    const bool jpx = hasFilter(dictionary, "/JPXDecode");
    const bool jbig2 = hasFilter(dictionary, "/JBIG2Decode");
    // JPEG 2000 states its own size; other images must state theirs.
    if (!jpx && (!width.isInteger() || !height.isInteger()))
        return false;
    const qint64 stated =
        jpx ? 0 : qint64(std::max(width.getIntValue(), 0LL)) * qint64(std::max(height.getIntValue(), 0LL));
    if (stated > (jbig2 ? kMaxPdfBilevelPixels : kMaxPdfImagePixels))
        return false;
    if (!jpx && !jbig2)
        return true;
    LeadingBytes leading(kImageHeaderBytes);
    try {
        image.pipeStreamData(&leading, nullptr, 0, qpdf_dl_none, true, false);
    } catch (const std::length_error &) {
    }
    const std::optional<qint64> claimed =
        jpx ? jpxSamples(leading.bytes()) : jbig2Pixels(leading.bytes(), leading.whole());
    if (jbig2) {
        QPDFObjectHandle globals = dictionary.getKey("/DecodeParms").getKey("/JBIG2Globals");
        if (globals.isStream() && !imageWithinBudget(globals))
            return false;
    }
    return claimed && *claimed <= (jbig2 ? kMaxPdfBilevelPixels : kMaxPdfImagePixels);
}

// Turns an image into one blank pixel.
void blank(QPDFObjectHandle image)
{
    QPDFObjectHandle dictionary = image.getDict();
    for (const char *key : {"/SMask", "/Mask", "/Decode", "/DecodeParms", "/SMaskInData"})
        dictionary.removeKey(key);
    dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(1));
    dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(1));
    dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    dictionary.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    image.replaceStreamData(std::string(1, '\xff'), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

// The images named in a resource dictionary, with their masks.
std::vector<QPDFObjectHandle> images(QPDFObjectHandle resources)
{
    std::vector<QPDFObjectHandle> found;
    for (QPDFObjectHandle xobject : xobjectsOf(resources, "/Image")) {
        found.push_back(xobject);
        for (const char *mask : {"/SMask", "/Mask"}) {
            QPDFObjectHandle masking = xobject.getDict().getKey(mask);
            if (masking.isStream())
                found.push_back(masking);
        }
    }
    return found;
}

// Blanks the images over their budget that the pages, and the forms they
// draw, name.
void blankOversizedImages(const std::vector<QPDFObjectHandle> &pages)
{
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> resources;
    for (QPDFObjectHandle page : pages)
        resources.push_back(page.getKey("/Resources"));
    while (!resources.empty()) {
        QPDFObjectHandle dictionary = resources.back();
        resources.pop_back();
        for (QPDFObjectHandle image : images(dictionary)) {
            if (seen.insert(image.getObjGen()).second && !imageWithinBudget(image))
                blank(image);
        }
        for (QPDFObjectHandle form : forms(dictionary)) {
            if (seen.insert(form.getObjGen()).second)
                resources.push_back(form.getDict().getKey("/Resources"));
        }
    }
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
        if (pages && contentWithinBudget(toRead)) {
            blankOversizedImages(toRead);
            checked = BoundedPdf{written(toRead), *pages};
        }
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
