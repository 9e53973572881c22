#include "Vantrello/platform/TextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <memory>

namespace {

// Longer side up to which accurate reading doubles the image, and above which
// fast reading reduces it to this size.
constexpr int kAccurateEnlargeLimit = 1200;
constexpr int kFastReduceLimit = 1600;

// Tesseract spreads each recognition over an OpenMP team of its own. Files
// are read in parallel already, one engine per thread, and teams on top of
// that oversubscribe the processors with spinning threads: several times
// slower overall. OpenMP's limit on nested parallel regions, set to zero,
// keeps every region to the thread that enters it. OpenMP comes with the
// tesseract library, so it is looked up rather than linked.
void keepRecognitionOnCallingThread()
{
    using SetMaxActiveLevels = void (*)(int);
    static const auto setMaxActiveLevels =
        reinterpret_cast<SetMaxActiveLevels>(::dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setMaxActiveLevels)
        setMaxActiveLevels(0);
}

// One engine per thread, made on first use; a failed start is remembered so
// the thread does not try again for every image.
class Engine
{
public:
    Engine()
    {
        keepRecognitionOnCallingThread();
        m_ready = m_api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
        if (m_ready) {
            // The engine's own diagnostics would otherwise go to stderr.
            m_api.SetVariable("debug_file", "/dev/null");
            m_api.SetPageSegMode(tesseract::PSM_AUTO);
        }
    }
    ~Engine() { m_api.End(); }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    bool isReady() const { return m_ready; }
    tesseract::TessBaseAPI &api() { return m_api; }

private:
    tesseract::TessBaseAPI m_api;
    bool m_ready = false;
};

Engine &threadEngine()
{
    thread_local Engine engine;
    return engine;
}

// The image flattened onto white (transparent screenshots and rendered pages
// would otherwise read as black) in 8-bit grey, the engine's own input.
QImage greyOnWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage grey(premultiplied.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < premultiplied.width(); ++x) {
            const QRgb pixel = in[x];
            const int white = 255 - qAlpha(pixel);
            out[x] = uchar(qMin(255, qGray(qRed(pixel) + white, qGreen(pixel) + white, qBlue(pixel) + white)));
        }
    }
    return grey;
}

// Scale factor for the engine's input. The model reads text best with capital
// letters some 20-40 pixels high; screen text (12-16 pixels) is read far
// better enlarged. Accurate reading doubles images up to a moderate size;
// fast reading never enlarges and halves large images, which roughly halves
// the time per image.
double inputScale(const QSize &size, RecognitionLevel level)
{
    const int longer = std::max(size.width(), size.height());
    if (level == RecognitionLevel::accurate)
        return longer <= kAccurateEnlargeLimit ? 2.0 : 1.0;
    return longer > kFastReduceLimit ? double(kFastReduceLimit) / longer : 1.0;
}

} // namespace

std::optional<QStringList> recognizeTextLines(const QImage &image, RecognitionLevel level)
{
    if (image.isNull())
        return std::nullopt;
    Engine &engine = threadEngine();
    if (!engine.isReady())
        return std::nullopt;

    const double scale = inputScale(image.size(), level);
    QImage input = greyOnWhite(image);
    if (scale != 1.0)
        input = input.scaled(std::max(1, int(std::lround(input.width() * scale))),
                             std::max(1, int(std::lround(input.height() * scale))), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);

    tesseract::TessBaseAPI &api = engine.api();
    api.SetImage(input.constBits(), input.width(), input.height(), 1, int(input.bytesPerLine()));
    // Screen images carry no resolution; this keeps the engine from guessing
    // (and complaining) and matches the scaled input.
    api.SetSourceResolution(int(std::lround(96 * scale)));
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return std::nullopt;
    }

    QStringList lines;
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            const std::unique_ptr<const char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text)
                continue;
            const QString line = QString::fromUtf8(text.get()).trimmed();
            if (!line.isEmpty())
                lines.append(line);
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.Clear();
    return lines;
}
