#pragma once

#include <QImage>
#include <QString>

// Procedural stand-ins for photos: a smooth multi-colour gradient, a handful
// of soft-edged shapes and sensor-like noise. The same seed gives the same
// picture; different seeds give unrelated pictures.
QImage generatedPhoto(quint32 seed, QSize size = QSize(960, 720));

// The changes a copy of a photo goes through that must not stop it from
// being recognised as the same picture.
enum class PhotoChange { none, reencoded, resized, brightened, cropped };

// `photo` after `change` (re-encoding goes through JPEG at quality 55).
QImage changedPhoto(const QImage &photo, PhotoChange change);

// Writes `image` to `path` in the format of its extension; false on failure.
bool savePhoto(const QImage &image, const QString &path, int quality = 92);
