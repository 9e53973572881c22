#pragma once

#include "Vantrello/fileops/StayedFile.h"

#include <QString>
#include <QStringList>

// A file that a sort or an undo left where it was, in the user's words, for
// example "report.pdf stayed: it was changed after it was sorted.".
// `operation` is what had been done to the files: "sorted" or "renamed".
QString stayedLine(const StayedFile &file, const QString &operation);

// The lines of all of them, in their order.
QStringList stayedLines(const QList<StayedFile> &files, const QString &operation);
