#include "Vantrello/fileops/AutoSorter.h"

#include "Vantrello/platform/Defaults.h"

namespace {
const QString kAutoSortEnabled = QStringLiteral("autoSortEnabled");
}

AutoSorter &AutoSorter::shared()
{
    static AutoSorter *sorter = new AutoSorter(Defaults::shared());
    return *sorter;
}

AutoSorter::AutoSorter(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_autoEnabled(defaults.boolValue(kAutoSortEnabled, false))
{
    connect(&m_defaults, &Defaults::valueChanged, this, [this](const QString &key) {
        if (key == kAutoSortEnabled)
            reloadAutoEnabled();
    });
}

void AutoSorter::setAutoEnabled(bool enabled)
{
    m_defaults.setValue(kAutoSortEnabled, enabled);
    // The stored value is read back through valueChanged; setting the same
    // value again sends no signal, and then nothing changed here either.
    reloadAutoEnabled();
}

void AutoSorter::reloadAutoEnabled()
{
    const bool enabled = m_defaults.boolValue(kAutoSortEnabled, false);
    if (enabled == m_autoEnabled)
        return;
    m_autoEnabled = enabled;
    Q_EMIT autoEnabledChanged();
}

void AutoSorter::autoSortTick(const QList<FileItem> &items)
{
    // Sorting needs the user's sort rules and the moment automatic sorting
    // was switched on; neither exists in this version of the program, so no
    // download qualifies and nothing is moved.
    Q_UNUSED(items);
}
