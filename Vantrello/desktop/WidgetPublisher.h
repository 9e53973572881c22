#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/Debouncer.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class LibrarySnapshot;

// Publishes what the widget program shows: thumbnails of the newest
// downloads in the container's "thumbs" folder and the SharedData record
// beside it. Requests are debounced: the work of a request starts after the
// delay, and a newer request cancels a pending one (a publish that already
// started still finishes; each writes a whole record, the last one wins).
//
// Lives on the main thread; the thumbnails, the folder and the record are
// made on a worker thread.
class WidgetPublisher : public QObject
{
    Q_OBJECT

public:
    // The picture of a file for the widget; blocking, called off the main
    // thread. A null image means there is none.
    using Thumbnailer = std::function<QImage(const QString &path)>;

    // What a request captures when it is made; later changes of the library
    // do not reach it.
    struct Request
    {
        QString thumbsFolder;
        QList<FileItem> downloads; // newest first, at most 8
        qint64 reclaimable = 0;
        qint64 fileCount = 0;
        qint64 totalSize = 0;
    };

    // The size the widgets' thumbnails are asked for, in points (a cache
    // renders them at twice that for dense screens).
    static constexpr qreal thumbnailSize = 128;

    WidgetPublisher(std::chrono::milliseconds delay, Thumbnailer thumbnailer, QObject *parent = nullptr);

    void schedule(Request request);

Q_SIGNALS:
    // After a publish has written its record (or tried to).
    void published();

private:
    Debouncer m_pending;
    Thumbnailer m_thumbnailer;
};

// The file name of a file's thumbnail in the "thumbs" folder: the first 10
// bytes of the SHA-256 of the path's UTF-8 bytes in lower-case hexadecimal,
// then ".png". The same path always gives the same name.
QString thumbFileName(const QString &path);

// Captures the snapshot's newest downloads, record count and total size
// with the clean-up cards' reclaimable bytes and has `publisher` publish
// them. Does nothing (and cancels nothing) when there is no
// app-group container. Main thread; returns at once.
void scheduleWidgetUpdate(WidgetPublisher &publisher, const LibrarySnapshot &snapshot, qint64 reclaimableBytes);
