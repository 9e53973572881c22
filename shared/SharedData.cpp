/*
 * Turns the record into JSON and back, and finds its place on disk. The paths build on one
 * another, from appGroupID() through containerPath() to the data file and the thumbnail folder,
 * and an absence at one step carries through to write() and read(). Decoding is all or nothing:
 * the helpers answer an empty optional for a value of the wrong type, and fromJson() then gives up
 * the whole record.
 */
#include "shared/SharedData.h"

#include "Vantrello/platform/BundleInfo.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/DateCoding.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// The record is a few kilobytes; a larger file is not ours to load.
constexpr qint64 kMaxRecordBytes = 16 * 1024 * 1024;

// toJson() and fromJson() share these keys, so a renamed one changes both at once. Records already
// on disk then fail to read, or, for "source" and "thumb", read as if the value were absent.
const QString kDownloads = QStringLiteral("downloads");
const QString kReclaimable = QStringLiteral("reclaimable");
const QString kFileCount = QStringLiteral("fileCount");
const QString kTotalSize = QStringLiteral("totalSize");
const QString kUpdated = QStringLiteral("updated");
const QString kName = QStringLiteral("name");
const QString kPath = QStringLiteral("path");
const QString kSource = QStringLiteral("source");
const QString kAdded = QStringLiteral("added");
const QString kThumb = QStringLiteral("thumb");

std::optional<qint64> integerValue(const QJsonValue &value)
{
    // toInteger() answers its default for a fraction or an out-of-range
    // number; two different defaults tell that from a stored value equal to
    // one of them.
    if (!value.isDouble())
        return std::nullopt;
    // For example, 2.5 answers 0 here and 1 below, so it is refused; a stored 0 answers 0 both
    // times and a stored 1 answers 1 both times, so both are kept.
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

std::optional<QString> stringValue(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> dateValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // A number can lie outside what a date can hold; refusing it here keeps an invalid date out of
    // the record, which toJson() could not write again.
    const QDateTime date = dateFromReferenceSeconds(value.toDouble());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// An optional key: absent when missing or null; present only as a string.
// The outer optional is empty when the value has another type.
std::optional<std::optional<QString>> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // The two levels tell three cases apart: a missing key gives a present outer optional with an
    // empty inner one, the text "x" gives both, and the number 5 gives an empty outer one.
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

std::optional<SharedData::Download> downloadFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto name = stringValue(object.value(kName));
    const auto path = stringValue(object.value(kPath));
    const auto added = dateValue(object.value(kAdded));
    const auto source = optionalString(object, kSource);
    const auto thumb = optionalString(object, kThumb);
    // For `source` and `thumb` this tests only the outer optional, so a value of the wrong type
    // fails while an absent one passes.
    if (!name || !path || !added || !source || !thumb)
        return std::nullopt;
    // The values follow the declaration order of Download's fields. Name and path have the same
    // type, so swapping them would still compile.
    return SharedData::Download{*name, *path, *source, *added, *thumb};
}

} // namespace

const SharedData &SharedData::empty()
{
    static const SharedData record = [] {
        SharedData data;
        // A default QDateTime is invalid, and toJson() refuses a record that holds one, so a real
        // date is set.
        data.updated = distantPast();
        return data;
    }();
    return record;
}

std::optional<QByteArray> SharedData::toJson() const
{
    if (!updated.isValid())
        return std::nullopt;
    QJsonArray list;
    for (const Download &download : downloads) {
        // One invalid date gives up the whole record, not just this download, so a shortened list
        // is never written.
        if (!download.added.isValid())
            return std::nullopt;
        QJsonObject object{{kName, download.name},
                           {kPath, download.path},
                           {kAdded, referenceSeconds(download.added)}};
        if (download.source)
            object.insert(kSource, *download.source);
        if (download.thumb)
            object.insert(kThumb, *download.thumb);
        list.append(object);
    }
    const QJsonObject object{{kDownloads, list},
                             {kReclaimable, reclaimable},
                             {kFileCount, fileCount},
                             {kTotalSize, totalSize},
                             {kUpdated, referenceSeconds(updated)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SharedData> SharedData::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON is not enough: a text whose top level is an array is refused too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue list = object.value(kDownloads);
    const auto reclaimable = integerValue(object.value(kReclaimable));
    const auto fileCount = integerValue(object.value(kFileCount));
    const auto totalSize = integerValue(object.value(kTotalSize));
    const auto updated = dateValue(object.value(kUpdated));
    // A missing "downloads" key gives an undefined value, which is no array, so it fails here as
    // well. An empty array passes and gives a record without downloads.
    if (!list.isArray() || !reclaimable || !fileCount || !totalSize || !updated)
        return std::nullopt;

    SharedData data;
    for (const QJsonValue &entry : list.toArray()) {
        auto download = downloadFromJson(entry);
        if (!download)
            return std::nullopt;
        data.downloads.append(std::move(*download));
    }
    data.reclaimable = *reclaimable;
    data.fileCount = *fileCount;
    data.totalSize = *totalSize;
    data.updated = *updated;
    return data;
}

std::optional<QString> SharedData::appGroupID()
{
    const std::optional<QString> value = bundleInfoValue(QStringLiteral("VantrelloAppGroup"));
    if (!value || value->isEmpty() || value->contains(QLatin1String("$(")) || value->startsWith(QLatin1Char('.')))
        return std::nullopt;
    return value;
}

std::optional<QString> SharedData::containerPath()
{
    // The names "." and ".." cannot get this far, because appGroupID() refuses a leading dot.
    const std::optional<QString> group = appGroupID();
    // The identifier becomes one folder's name; one that would reach
    // elsewhere names no container.
    if (!group || group->contains(QLatin1Char('/')) || group->contains(QChar(u'\0')))
        return std::nullopt;
    // The generic location has no application name in it, unlike AppDataLocation. Programs that
    // set different application names therefore still arrive at the same container.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return std::nullopt;
    return base + QLatin1Char('/') + *group;
}

std::optional<QString> SharedData::widgetDataPath()
{
    const std::optional<QString> container = containerPath();
    if (!container)
        return std::nullopt;
    return *container + QStringLiteral("/widget-data.json");
}

std::optional<QString> SharedData::thumbsFolderPath()
{
    const std::optional<QString> container = containerPath();
    if (!container)
        return std::nullopt;
    return *container + QStringLiteral("/thumbs");
}

void SharedData::write(const SharedData &data)
{
    const std::optional<QString> path = widgetDataPath();
    if (!path)
        return;
    const std::optional<QByteArray> json = data.toJson();
    if (!json)
        return;
    // A failed write leaves the old record in place, which the widgets keep
    // showing; there is nobody to tell.
    writeFileAtomically(*path, *json);
}

std::optional<SharedData> SharedData::read()
{
    const std::optional<QString> path = widgetDataPath();
    if (!path)
        return std::nullopt;
    // Only a regular file: opening a FIFO put in its place would wait for a
    // writer that never comes.
    if (!QFileInfo(*path).isFile())
        return std::nullopt;
    QFile file(*path);
    // The size is asked of the file once it is open, so it belongs to the file that is read below.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordBytes)
        return std::nullopt;
    // The limit is given again because the file may have grown since its size was checked.
    return fromJson(file.read(kMaxRecordBytes));
}
