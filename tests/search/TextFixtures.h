#pragma once

#include "Vantrello/library/FileItem.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

// Records and generated files shared by the text reading tests.

// A record for a file as the scan would list it; the size is given (the
// extractor's limits are tested without writing large files) unless -1,
// which takes the file's real size.
inline FileItem textTestItem(const QString &path, FileCategory category, qint64 size = -1,
                             const QDateTime &modified = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC),
                             bool screenshot = false)
{
    const QFileInfo info(path);
    FileItem::Fields fields;
    fields.path = path;
    fields.name = info.fileName();
    fields.ext = info.suffix().toLower();
    fields.category = category;
    fields.size = size >= 0 ? size : info.size();
    fields.created = modified;
    fields.modified = modified;
    fields.isScreenshot = screenshot;
    return FileItem(std::move(fields));
}

// Runs the fixture writer (tools/text_fixture.cpp); true when it wrote the file.
inline bool writeTextFixture(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VANTRELLO_TOOL_TEXT_FIXTURE), arguments);
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}
