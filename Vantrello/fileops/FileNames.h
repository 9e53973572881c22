#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/StopRequest.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// File names from the contents of files. Counts and cuts are in
// user-perceived characters (grapheme clusters). Pure, any thread.

// Whether the name says nothing of the file: a camera, screenshot or download
// name, or a stem of only digits and "-", "_", " ", ".".
bool needsBetterName(const FileItem &item);

// Whether one line of text could serve as a file name: 4 to 70 characters,
// enough letters, no web address.
bool isUsableName(const QString &line);

// The text made into a file name: forbidden characters (NUL among them)
// and runs of white space become one space, " .-_·•" trimmed from both
// ends, cut to 60 characters at a space; absent when 2 characters or fewer
// remain.
std::optional<QString> cleanFileName(const QString &text);

// A name from the best-scored of the first 12 usable lines of the text, else
// from the first two labels; absent when neither gives one.
std::optional<QString> fallbackName(const QString &text, const QStringList &labels);

// The local model as the name suggester sees it: instructions and prompt in,
// the reply out; absent when the model is not available, the request failed
// or `stop` was called (which ends the request at once: whoever wanted
// the name is gone). May block; called off the main thread.
using NamingModel = std::function<std::optional<QString>(const QString &instructions, const QString &prompt,
                                                         const StopRequest &stop)>;

// The instructions and the prompt the model is given.
const QString &namingInstruction();
QString namingPrompt(const QString &text, const QStringList &labels);

// A name suggested by the model when one is given and there is something to
// show it: the first line of its reply, cleaned and cut to its first six
// words; else (and whenever its reply gives no name) fallbackName. Never
// fails; blocks while the model answers, so run it off the main thread.
// `stop` is handed to the model.
std::optional<QString> suggestName(const QString &text, const QStringList &labels, const NamingModel &model,
                                   const StopRequest &stop = {});
