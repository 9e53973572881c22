#pragma once

#include <QByteArray>
#include <QSize>

// JPEG files for tests of readers that must survive hostile images, written
// by libjpeg and then rearranged marker by marker.
namespace CraftedJpeg {

// A progressive JPEG of this size (libjpeg's usual ten scans) showing
// horizontal bands of grey, written row by row (no image of that size is
// ever held).
QByteArray progressive(const QSize &size);

// The JPEG with its last scan repeated `repeats` more times before its end.
// Every reader reads each scan as one more pass over the whole image.
QByteArray withRepeatedLastScan(const QByteArray &jpeg, int repeats);

} // namespace CraftedJpeg
