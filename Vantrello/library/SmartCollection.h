#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/IndexedText.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// Collections of documents and images that look like receipts and invoices,
// identity papers, travel tickets, financial papers or screenshots of source
// code. Declared order is the order of every list of them and the order of
// precedence when two collections score the same. Stored as their names.
enum class SmartCollection : quint8 { receipts, ids, tickets, finance, codeShots };

// The members of each collection; a collection without members has no entry.
using SmartCollections = std::map<SmartCollection, QList<FileItem>>;

// Every collection in declared order.
const QList<SmartCollection> &allSmartCollections();

// The stored string of a collection ("receipts", "ids", …).
QString smartCollectionString(SmartCollection collection);
// The collection of a stored string; absent for anything but the five names.
std::optional<SmartCollection> smartCollectionFromString(const QString &string);

// The form in which names and texts are matched against the keyword lists:
// lower case, every run of characters that are not letters, marks or digits
// (of any script) turned into one space, with one space before and one after
// ("Tax-Invoice_No.42" -> " tax invoice no 42 "). A string without any letter
// or digit becomes two spaces. Pure.
QString normalizedForMatching(QStringView string);

// The score of one collection for a normalised name and a normalised body:
// 3 for each strong phrase in the name, 2 for each strong phrase in the body,
// 1 for each weak word in the body, every phrase or word counted once and
// only as whole words. Code screenshots always score 0. Pure.
int smartCollectionScore(SmartCollection collection, const QString &normalizedName,
                         const QString &normalizedBody);

// Sorts documents and images into the collections by their names, the text
// read from them and the labels recognised in them (both keyed by path);
// every other item is left out. Each list is newest first (recencyDate).
// Pure and thread-safe; meant for a background thread, which blocks while
// pieces of a large list are classified on the global thread pool. Linear in
// the number of items; a text costs no more than its first 6,000
// characters, plus one pass for the code fragments in images.
SmartCollections classifySmartCollections(const QList<FileItem> &items, const IndexedTexts &texts,
                                          const QHash<QString, QStringList> &labels);
