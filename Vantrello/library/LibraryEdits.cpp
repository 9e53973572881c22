#include "Vantrello/library/LibraryEdits.h"

FileItem withTags(const FileItem &item, const QStringList &tags)
{
    FileItem::Fields fields;
    fields.path = item.path();
    fields.name = item.name();
    fields.ext = item.ext();
    fields.category = item.category();
    fields.size = item.size();
    fields.created = item.created();
    fields.modified = item.modified();
    fields.accessed = item.accessed();
    fields.added = item.added();
    fields.lastUsed = item.lastUsed();
    fields.tags = tags;
    fields.whereFrom = item.whereFrom();
    fields.sourceName = item.sourceName();
    fields.isScreenshot = item.isScreenshot();
    fields.typeDescription = item.typeDescription();
    fields.isInDownloads = item.isInDownloads();
    return FileItem(std::move(fields));
}

QList<FileItem> applyEdits(const QList<FileItem> &items, const QList<LibraryEdit> &edits)
{
    // Folded first, so that the pass over a large library does one lookup
    // per record whatever the number of edits; a later edit of a path
    // replaces an earlier one, and a trashed path stays trashed.
    QSet<QString> trashed;
    QHash<QString, QStringList> tags;
    for (const LibraryEdit &edit : edits) {
        for (const QString &path : edit.trashed) {
            trashed.insert(path);
            tags.remove(path);
        }
        for (auto it = edit.tags.cbegin(); it != edit.tags.cend(); ++it) {
            if (!trashed.contains(it.key()))
                tags.insert(it.key(), it.value());
        }
    }
    if (trashed.isEmpty() && tags.isEmpty())
        return items;

    QList<FileItem> result;
    result.reserve(items.size());
    for (const FileItem &item : items) {
        if (trashed.contains(item.path()))
            continue;
        const auto tagged = tags.constFind(item.path());
        result.append(tagged == tags.cend() ? item : withTags(item, tagged.value()));
    }
    return result;
}
