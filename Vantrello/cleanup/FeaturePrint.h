#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// A compact description of how a photo looks, for finding look-alikes: the
// low spatial frequencies of its grey image (a cosine transform of a 32-pixel
// copy, the mean left out, each weighed by its frequency) joined with the mean
// of its two colour-opponent channels, scaled to unit length. Distances lie
// between 0 and 8: the same photo re-encoded, resized, slightly brightened or
// slightly cropped stays below 0.3, unrelated photos lie above 0.9, so
// thresholds between 0.15 and 0.9 (default 0.45) keep their meaning.
//
// A plain value; safe to copy and read from any thread.
class FeaturePrint
{
public:
    FeaturePrint() = default;
    // A print of the given values, taken as they are (unit length expected).
    explicit FeaturePrint(std::vector<float> values) : m_values(std::move(values)) {}

    // The print of an image; absent for a null image.
    static std::optional<FeaturePrint> ofImage(const QImage &image);

    // 4 × (1 − cosine similarity) of the two vectors; 0 for equal prints.
    float distance(const FeaturePrint &other) const;

    const std::vector<float> &values() const { return m_values; }

private:
    std::vector<float> m_values;
};

// The print of a 512-pixel upright thumbnail of the image at `path` (HEIC
// included); absent when the image cannot be read. Reads without moving the
// file's access time. Callable from any thread.
std::optional<FeaturePrint> featurePrint(const QString &path);
