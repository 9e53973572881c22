#pragma once

#include <QString>

#include <optional>

// Families of content types that the classification of files tests for. A type
// conforms to a family when its MIME type or one of its parents belongs to it.
enum class TypeFamily : quint16 {
    applicationBundle = 1 << 0, // AppImage, .desktop launchers
    image = 1 << 1,
    movie = 1 << 2,
    audio = 1 << 3,
    archive = 1 << 4,
    diskImage = 1 << 5,
    sourceCode = 1 << 6,
    script = 1 << 7,
    pdf = 1 << 8,
    text = 1 << 9,
    presentation = 1 << 10,
    spreadsheet = 1 << 11,
};

// The content type that the system assigns to a file by its name.
struct ContentType
{
    QString mimeName;    // e.g. "image/png"
    QString description; // the MIME type's comment, e.g. "PNG image"; never empty
    quint16 families = 0;

    bool conformsTo(TypeFamily family) const { return families & quint16(family); }
};

// The content type of a file with the given lower-case extension ("" for a
// name without one), as QMimeDatabase knows it by file name alone (no content
// sniffing). Absent when nothing is known (application/octet-stream).
// Computed once per extension and cached; safe to call from any thread.
std::optional<ContentType> contentTypeForExtension(const QString &lowerExtension);
