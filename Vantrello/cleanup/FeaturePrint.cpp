#include "Vantrello/cleanup/FeaturePrint.h"

#include "Vantrello/search/TextExtractor.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// The grey image is reduced to side × side before the transform, and the
// frequencies below `bands` in each direction are kept. Higher frequencies
// move too much when a photo is cropped by a few percent.
constexpr int side = 32;
constexpr int bands = 5;
// How much the mean colour weighs against the unit-length shape part.
constexpr double colourWeight = 3.0;

using Basis = std::array<std::array<double, side>, bands>;

const Basis &cosineBasis()
{
    static const Basis basis = [] {
        Basis b{};
        for (int u = 0; u < bands; ++u) {
            for (int x = 0; x < side; ++x)
                b[u][x] = std::cos(std::numbers::pi * u * (2 * x + 1) / (2.0 * side));
        }
        return b;
    }();
    return basis;
}

void scaleToUnitLength(std::vector<double> &values)
{
    double norm = 0;
    for (double value : values)
        norm += value * value;
    norm = std::sqrt(norm);
    if (norm > 1e-12) {
        for (double &value : values)
            value /= norm;
    }
}

} // namespace

std::optional<FeaturePrint> FeaturePrint::ofImage(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    // Scaled to fill the square whatever the aspect ratio: a photo and its
    // copy in other proportions are not the same picture anyway.
    const QImage small = image.convertToFormat(QImage::Format_RGB32)
                             .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    std::array<std::array<double, side>, side> grey{};
    double sumA = 0, sumB = 0;
    for (int y = 0; y < side; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            const double r = qRed(line[x]) / 255.0, g = qGreen(line[x]) / 255.0, b = qBlue(line[x]) / 255.0;
            grey[y][x] = 0.299 * r + 0.587 * g + 0.114 * b;
            // Opponent colours are differences, so an even change of
            // brightness leaves them alone.
            sumA += r - g;
            sumB += (r + g) / 2.0 - b;
        }
    }

    const Basis &basis = cosineBasis();
    std::vector<double> values;
    values.reserve(bands * bands + 1);
    for (int v = 0; v < bands; ++v) {
        std::array<double, side> rows{};
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                rows[x] += basis[v][y] * grey[y][x];
        }
        for (int u = 0; u < bands; ++u) {
            if (u == 0 && v == 0)
                continue; // the mean brightness
            double sum = 0;
            for (int x = 0; x < side; ++x)
                sum += basis[u][x] * rows[x];
            // Photos keep most of their energy in the lowest frequencies;
            // weighing each by its frequency evens them out, so that two
            // unrelated photos with similar broad gradients still differ.
            values.push_back(sum * std::sqrt(double(u * u + v * v)));
        }
    }
    scaleToUnitLength(values);
    const double pixels = side * side;
    values.push_back(colourWeight * sumA / pixels);
    values.push_back(colourWeight * sumB / pixels);
    scaleToUnitLength(values);

    FeaturePrint print;
    print.m_values.assign(values.begin(), values.end());
    return print;
}

float FeaturePrint::distance(const FeaturePrint &other) const
{
    double dot = 0;
    for (size_t i = 0; i < m_values.size() && i < other.m_values.size(); ++i)
        dot += double(m_values[i]) * other.m_values[i];
    // Four times one minus the cosine: twice the squared distance of the unit
    // vectors. Squaring spreads the near copies (around 0.2) far from the
    // unrelated photos (above 1.2), which the plain distance keeps at a
    // ratio of about 2.4 only.
    return float(4.0 * (1.0 - dot));
}

std::optional<FeaturePrint> featurePrint(const QString &path)
{
    const std::optional<QImage> thumbnail = TextExtractor::downscaledImage(path, 512);
    return thumbnail ? FeaturePrint::ofImage(*thumbnail) : std::nullopt;
}
