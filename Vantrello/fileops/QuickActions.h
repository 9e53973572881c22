#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Quick actions on files the user selected: each writes new files next to
// them and never changes, moves or removes the selected files. Outputs get a
// free name (uniqueURL) and appear whole or not at all. Synchronous and
// blocking: run them off the main thread. They touch no shared state.
namespace QuickActions {

struct Result
{
    QStringList written;          // the files written, in input order
    QStringList skipped;          // names of files passed over (resize, combine)
    std::optional<QString> error; // the message shown to the user when it failed
};

// Whether the file's extension names an image type other than SVG and PDF.
bool isConvertibleImage(const QString &path);

// Each image as PNG (toPNG) or JPEG (quality 0.88) beside it, keeping its
// metadata; stops at the first image that cannot be read or written.
Result convert(const QStringList &paths, bool toPNG);
// Each image scaled down (never up) to a longest side of `longestSide`
// pixels, turned upright, as "<name> (<N>px).<ext>"; passes over what it
// cannot read or write.
Result resize(const QStringList &paths, int longestSide);
// The pages of the PDFs and the images, in order, as one PDF in the folder
// of the first file.
Result combineIntoPDF(const QStringList &paths);
// The files or folders as one zip archive in the folder of the first. Of
// several items, one that cannot be read fails with its own error ("Couldn't
// read a.txt: Permission denied."); any other failure, a single item that
// cannot be read included, is "Couldn't create the zip file.".
Result zip(const QStringList &paths);

// One line naming the files an action passed over, for the user; empty when
// it passed over none.
QString skippedNotice(const Result &result);

} // namespace QuickActions
