#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

// Animated WebP files put together chunk by chunk from still ones, for tests
// of readers that must survive hostile images.
namespace CraftedWebp {

// An animation on a canvas of `canvas` whose frames, at the top left, are
// the image chunks (ALPH, VP8 or VP8L) of the given still WebP files, each
// of the size given beside it.
QByteArray animation(const QSize &canvas, const QList<std::pair<QByteArray, QSize>> &stills);

} // namespace CraftedWebp
