#pragma once

#include "shared/SharedData.h"

#include <QDateTime>
#include <QList>

#include <functional>

// One moment of a widget's display: what the widgets show from `date` on.
struct VantrelloEntry
{
    QDateTime date;
    SharedData data;
};

// The entries to show and when to ask for new ones.
struct VantrelloTimeline
{
    QList<VantrelloEntry> entries;
    QDateTime reloadAfter;
};

// Gives the widgets their entries from the record the application publishes
// in the app-group container. Reads the record afresh on every call, only
// through SharedData, and never writes anything. Holds no state but its
// clock; safe from any thread when the clock is.
class VantrelloProvider
{
public:
    using Clock = std::function<QDateTime()>;

    // How long a timeline stands before the widgets ask for a new one.
    static constexpr qint64 kReloadSeconds = 1800;

    explicit VantrelloProvider(Clock clock = &QDateTime::currentDateTimeUtc);

    // Sample content for previews: three downloads (all with the path "/"),
    // 3,200,000,000 bytes reclaimable, 12,400 files, 48,000,000,000 bytes.
    VantrelloEntry placeholder() const;
    // The published record as of now, or the sample entry when the record was
    // never written or cannot be read (its `updated` is the distant past).
    VantrelloEntry snapshot() const;
    // Exactly one entry (now, the published record or the empty record; never
    // the sample) and a reload date kReloadSeconds after the clock's time read
    // once the record is loaded.
    VantrelloTimeline timeline() const;

    // The record in the container; SharedData::empty() when there is no
    // container, no file, or the file is unreadable, truncated, of the wrong
    // types or missing keys. Reports nothing.
    static SharedData loadSharedData();

private:
    Clock m_clock;
};
