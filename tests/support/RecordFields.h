#pragma once

#include "Vantrello/library/FileItem.h"

#include <QDateTime>

// A record of only a path (its name taken from it) and a size.
inline FileItem sizedRecord(const QString &path, qint64 size)
{
    FileItem::Fields fields;
    fields.path = path;
    fields.name = path.mid(path.lastIndexOf(u'/') + 1);
    fields.size = size;
    return FileItem(std::move(fields));
}

// A downloaded document's record with every field that most records leave
// empty filled in (tags, origin, source name, dates apart from one another),
// dated around `now`. Its last-used date is left out: only applications
// carry one.
inline FileItem::Fields downloadedReportFields(const QDateTime &now)
{
    FileItem::Fields fields;
    fields.path = QStringLiteral("/home/me/Downloads/report.pdf");
    fields.name = QStringLiteral("report.pdf");
    fields.ext = QStringLiteral("pdf");
    fields.category = FileCategory::documents;
    fields.size = 4096;
    fields.created = now.addDays(-10);
    fields.modified = now.addDays(-5);
    fields.accessed = now.addDays(-1);
    fields.added = now.addDays(-4);
    fields.tags = {QStringLiteral("Red"), QStringLiteral("Work")};
    fields.whereFrom = {QStringLiteral("https://mail.google.com/")};
    fields.sourceName = QStringLiteral("Gmail");
    fields.typeDescription = QStringLiteral("PDF document");
    fields.isInDownloads = true;
    return fields;
}
