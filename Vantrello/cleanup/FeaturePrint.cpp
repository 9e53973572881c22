#include "Vantrello/cleanup/FeaturePrint.h"

#include "Vantrello/search/TextExtractor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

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

// The cells of `side` equal cells over [0, length) that each source pixel
// falls in, with the share of the pixel inside each: one or two cells per
// pixel where the image is larger than the cells, several where it is
// smaller.
struct Part
{
    int cell;
    double share;
};

std::vector<std::vector<Part>> partsOfPixels(int length)
{
    std::vector<std::vector<Part>> parts(static_cast<size_t>(length));
    const double step = double(length) / side;
    for (int cell = 0; cell < side; ++cell) {
        const double begin = cell * step;
        const double end = (cell + 1) * step;
        for (int pixel = int(begin); pixel < length && pixel < end; ++pixel) {
            const double share = std::min(end, pixel + 1.0) - std::max(begin, double(pixel));
            if (share > 0)
                parts[size_t(pixel)].push_back({cell, share});
        }
    }
    return parts;
}

using Rgb = std::array<double, 3>;

// The colours of one line of `image` (in a format ofImage reads directly),
// between 0 and 1, as they show on black.
void lineColours(const QImage &image, int y, std::vector<Rgb> &colours)
{
    const uchar *line = image.constScanLine(y);
    const int width = image.width();
    if (image.format() == QImage::Format_Grayscale8) {
        for (int x = 0; x < width; ++x) {
            const double grey = line[x] / 255.0;
            colours[size_t(x)] = {grey, grey, grey};
        }
        return;
    }
    const bool straight = image.format() == QImage::Format_ARGB32;
    const auto *pixels = reinterpret_cast<const QRgb *>(line);
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = straight ? qPremultiply(pixels[x]) : pixels[x];
        colours[size_t(x)] = {qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0};
    }
}

// The mean colour of each of side × side cells the image is cut into, a
// pixel on a cell's edge counting by the share of it inside: the area
// average a smooth scaling to that size gives. Computed here, on the calling
// thread: Qt's scaler and converter hand large images to Qt's global pool
// and wait for it, so every print would depend on threads the window paints
// with.
std::array<std::array<Rgb, side>, side> cellColours(const QImage &image)
{
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                        || image.format() == QImage::Format_ARGB32_Premultiplied
                        || image.format() == QImage::Format_Grayscale8;
    const QImage source = direct ? image : image.convertToFormat(QImage::Format_RGB32);
    const std::vector<std::vector<Part>> columns = partsOfPixels(source.width());
    const std::vector<std::vector<Part>> rows = partsOfPixels(source.height());
    const double cellArea = double(source.width()) * source.height() / (side * side);
    std::array<std::array<Rgb, side>, side> cells{};
    std::vector<Rgb> colours(size_t(source.width()));
    for (int y = 0; y < source.height(); ++y) {
        lineColours(source, y, colours);
        std::array<Rgb, side> line{};
        for (size_t x = 0; x < colours.size(); ++x) {
            for (const Part &part : columns[x]) {
                for (size_t c = 0; c < 3; ++c)
                    line[size_t(part.cell)][c] += part.share * colours[x][c];
            }
        }
        for (const Part &part : rows[size_t(y)]) {
            const double weight = part.share / cellArea;
            for (size_t u = 0; u < size_t(side); ++u) {
                for (size_t c = 0; c < 3; ++c)
                    cells[size_t(part.cell)][u][c] += weight * line[u][c];
            }
        }
    }
    return cells;
}

} // namespace

std::optional<FeaturePrint> FeaturePrint::ofImage(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    // Reduced to fill the square whatever the aspect ratio: a photo and its
    // copy in other proportions are not the same picture anyway.
    const std::array<std::array<Rgb, side>, side> small = cellColours(image);

    std::array<std::array<double, side>, side> grey{};
    double sumA = 0, sumB = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const auto [r, g, b] = small[size_t(y)][size_t(x)];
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
