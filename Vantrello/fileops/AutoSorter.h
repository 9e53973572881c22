#pragma once

#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QObject>

class Defaults;

// Automatic sorting of new downloads into folders.
//
// Lives on the main thread. `autoEnabled` is bound to the setting
// "autoSortEnabled" (false when absent) in both directions: the setter stores
// it, and a change of the stored value made elsewhere (the settings window)
// is reflected here.
class AutoSorter : public QObject
{
    Q_OBJECT

public:
    // The process-wide sorter over Defaults::shared(), created on first use.
    static AutoSorter &shared();

    explicit AutoSorter(Defaults &defaults, QObject *parent = nullptr);

    bool autoEnabled() const { return m_autoEnabled; }
    void setAutoEnabled(bool enabled);

    // Called with every item of a newly scanned snapshot, on the main thread.
    void autoSortTick(const QList<FileItem> &items);

Q_SIGNALS:
    void autoEnabledChanged();

private:
    void reloadAutoEnabled();

    Defaults &m_defaults;
    bool m_autoEnabled = false;
};
