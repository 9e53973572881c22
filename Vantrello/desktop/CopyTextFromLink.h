#pragma once

#include "Vantrello/library/FileItem.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// The work of a "copytext" link: the readable text of the named files on the
// clipboard, in the link's order, joined by a blank line, then a short
// sound. Started on the main thread; each file's text is read through the
// text index, which reads off the main thread, one file after another. The
// user named the files, so they are read wherever they lie, in the library
// or not.
//
// Only regular files are read: a path that is not absolute, that names a
// folder, a FIFO, a device, a socket or a symbolic link, or that is missing,
// is skipped and gives no text and no separator. Empty texts are dropped;
// text of white space only counts. When no file gave any text, nothing is
// copied: the clipboard keeps what it held, no sound plays, and the user is
// told instead (`nothingCopied`).
class CopyTextFromLink : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        // The library's record of an exact path, when it holds one.
        std::function<std::optional<FileItem>(const QString &path)> libraryItem;
        // Whether the file is of a kind and size that is read at all (the
        // text extractor's limits); a file refused here gives no text.
        std::function<bool(const FileItem &item)> readable;
        // The file's text; `done` is called on the main thread, at once or
        // later (the text index: cached text, else read with the
        // extractor's limits in the background).
        std::function<void(const FileItem &item, QObject *context, std::function<void(const QString &)> done)> text;
        std::function<void(const QString &)> setClipboard;
        // The sound that confirms a copy.
        std::function<void()> beep;
        // Tells the user that no file gave any text, so nothing was copied.
        std::function<void()> nothingCopied;
    };

Q_SIGNALS:
    void finished();

private:
    friend void copyTextFromLink(const QStringList &paths, Services services);

    CopyTextFromLink(const QStringList &paths, Services services);
    void next();
    void finish();

    QStringList m_paths;
    qsizetype m_next = 0;
    QStringList m_texts;
    Services m_services;
};

// Starts the work of a "copytext" link over its paths, in the link's order,
// and returns: the work runs on the main thread after the caller has
// returned, and deletes itself when done.
void copyTextFromLink(const QStringList &paths, CopyTextFromLink::Services services);

// The record of a single regular file named in a link, by the scan's field
// rules; nothing for anything else (missing, unreadable, not a regular file,
// a symbolic link).
std::optional<FileItem> makeFileItem(const QString &path);
