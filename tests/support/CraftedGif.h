#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

// GIF files written block by block, for tests of readers that must survive
// hostile images. Colours come from a global table of four: 0 black, 1
// white, 2 red, 3 blue.
namespace CraftedGif {

// A GIF89a header with a logical screen of `screen` and the colour table.
QByteArray start(const QSize &screen);

// One frame: a graphic control extension, then an image of `frame`'s size at
// its position, every pixel `colour`. The LZW data is written without
// compression (a clear code every two pixels), so it holds about 1.2 bytes a
// pixel.
QByteArray frame(const QRect &frame, int colour);

// A frame that claims `frame`'s size but holds the data of a single pixel.
QByteArray emptyFrame(const QRect &frame);

// The trailer.
QByteArray end();

} // namespace CraftedGif
