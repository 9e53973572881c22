#pragma once

#include "Vantrello/search/TextCacheFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The text index's three maps, each keyed by file path: everything read
// (empty results included), the non-empty texts and the non-empty labels.
struct TextMaps
{
    TextCache cache;
    IndexedTexts texts;
    QHash<QString, QStringList> labels;

    // A stored entry goes into the cache, its text into texts when not
    // empty, its labels into labels when present and not empty (an empty
    // text or empty labels leave what those hold); a move carries whatever
    // each map holds under the old path to the new one.
    void apply(const TextCacheRecord &record);
};

// The text index's maps, changed on the main thread while copies of them are
// read by background work (searches, the smart collections, the choice of
// files to read). A map shared with such a copy would be copied whole by its
// next change, and a map of hundreds of thousands of texts takes longer than
// a frame to copy or to free. So changes made while a map is shared wait:
// the maps are copied on a worker, the waiting changes are applied to that
// copy back on the owner's thread (cheap, as nothing shares it yet), the
// copy replaces the maps, and the replaced maps are let go on a worker. A
// change that would make a large map grow (a rehash of the whole map) waits
// for such a copy too, made with room to grow.
// Until then current() shows the maps without the waiting changes. Maps of
// fewer than `copyAtOnce` entries are small enough to copy within a fraction
// of a frame: they take every change at once.
//
// Lives on the thread of `context` (the main thread) and is used only there;
// `landed` is called there each time waiting changes have come in.
class StagedTextMaps
{
public:
    StagedTextMaps(QObject *context, std::function<void()> landed, qsizetype copyAtOnce = 20'000);

    const TextMaps &current() const { return m_current; }
    // The changes not yet in current(), in order.
    const QList<TextCacheRecord> &waiting() const { return m_waiting; }

    // Applies the records now and returns true when nothing waits and the
    // maps are small or unshared; else they wait, false is returned and
    // `landed` follows once they are in.
    bool apply(const QList<TextCacheRecord> &records);
    // Replaces the maps; waiting changes are dropped.
    void reset(TextMaps maps);

private:
    bool takesChangesAtOnce(qsizetype added) const;
    void startCopy();

    QObject *m_context;
    std::function<void()> m_landed;
    qsizetype m_copyAtOnce;
    TextMaps m_current;
    QList<TextCacheRecord> m_waiting;
    // Counts resets, so that a copy made before one is not installed.
    quint64 m_generation = 0;
    bool m_copying = false;
};
