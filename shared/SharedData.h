#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The record the application hands to the widget program: the newest
// downloads, the space clean-up could free and the size of the library. It
// lives as "widget-data.json" in the app-group container the two share,
// beside the folder "thumbs" that holds the downloads' thumbnail images.
//
// JSON form: one compact object with the keys "downloads", "reclaimable",
// "fileCount", "totalSize" and "updated"; each download an object with
// "name", "path", "source" (left out when absent), "added" and "thumb" (left
// out when absent). Dates are seconds since 2001-01-01 00:00:00 UTC with
// fraction. Reading requires every key but "source" and "thumb", each of its
// type, and ignores unknown keys.
//
// Value type; the static functions are safe from any thread.
struct SharedData
{
    struct Download
    {
        QString name;                 // shown; applications without ".app"
        QString path;                 // the file's absolute path; its identity
        std::optional<QString> source; // the download source's name
        QDateTime added;
        std::optional<QString> thumb; // file name of its image in the "thumbs" folder

        bool operator==(const Download &) const = default;
    };

    QList<Download> downloads; // newest first, at most 8
    qint64 reclaimable = 0;    // bytes
    qint64 fileCount = 0;
    qint64 totalSize = 0;      // bytes
    QDateTime updated;

    bool operator==(const SharedData &) const = default;

    // The record that stands for one never written: no downloads, zeros, and
    // `updated` the distant past (0001-01-01), a date the application never
    // writes. Made once, on first use, from any thread.
    static const SharedData &empty();

    // The compact JSON text; absent when a date is invalid (it has no
    // number of seconds).
    std::optional<QByteArray> toJson() const;
    // The record of a JSON text; absent when the text is not JSON, a
    // required key is missing or a value has another type.
    static std::optional<SharedData> fromJson(const QByteArray &json);

    // The app-group identifier, the "VantrelloAppGroup" value of the bundle
    // information read afresh on each call; absent when it is missing, empty,
    // contains "$(" (an unexpanded build variable) or begins with ".".
    static std::optional<QString> appGroupID();
    // The container: the folder named by the identifier under the user's data
    // folder. Absent without an identifier, or when the identifier cannot name
    // one folder (it holds "/").
    static std::optional<QString> containerPath();
    // "widget-data.json" in the container, or absent.
    static std::optional<QString> widgetDataPath();
    // The folder "thumbs" in the container, or absent. Not created here.
    static std::optional<QString> thumbsFolderPath();

    // Writes the record to widgetDataPath() atomically (a reader sees the
    // old record or the new one; file 0600, the container created 0700 when
    // missing). Without a container, or when encoding or writing fails,
    // nothing is written and the old file stays; nothing is reported.
    static void write(const SharedData &data);
    // The record in the container; absent without a container, or when the
    // file is missing, unreadable or not a valid record.
    static std::optional<SharedData> read();
};
