/*
 * Keeps the selected set in step with the user's clicks and with the list on screen. Changes of
 * the set end in store(), which emits only on a real difference. Choices go through
 * setSelection(), which also drops the files still awaited; a change of list goes through
 * keepOnly(), which checks the anchor as well. Positions are indexed lazily from the visible list,
 * so whatever replaces that list must also empty the index.
 */
#include "Vantrello/app/shell/FileSelection.h"

#include <algorithm>

void FileSelection::setSelection(const QSet<QString> &paths)
{
    m_wanted.clear();
    store(paths);
}

void FileSelection::store(const QSet<QString> &paths)
{
    if (paths == m_selection)
        return;
    m_selection = paths;
    Q_EMIT selectionChanged();
}

void FileSelection::setVisibleURLs(const QStringList &paths)
{
    // Read before the flag is set below: it tells a replaced list from the first one shown after
    // none.
    const bool replacesList = m_listShown;
    m_visible = paths;
    m_listShown = true;
    m_positions.clear();
    if (!replacesList && m_wanted.isEmpty())
        return;
    // One pass over the list: what stays selected, and what was waiting
    // for it.
    QSet<QString> shown;
    const QSet<QString> &kept = replacesList ? m_selection : QSet<QString>();
    // Distinct files still to be found, which lets the scan stop early: with 2 kept and 1 awaited
    // it ends after the third hit, however long the list is.
    qsizetype sought = kept.size() + m_wanted.size();
    for (const QString &path : paths) {
        if (sought == 0)
            break;
        // A path listed twice must lower the count only once, or the scan would stop too soon.
        if ((kept.contains(path) || m_wanted.contains(path)) && !shown.contains(path)) {
            shown.insert(path);
            --sought;
        }
    }
    if (!replacesList)
        shown.unite(m_selection);
    m_wanted.clear();
    keepOnly(shown);
}

void FileSelection::withdrawVisibleURLs(const QStringList &paths)
{
    // Lists are shared, not copied: the same list compares at once.
    if (m_listShown && m_visible == paths)
        clearVisibleURLs();
}

void FileSelection::clearVisibleURLs()
{
    m_visible.clear();
    m_positions.clear();
    m_listShown = false;
    m_wanted.clear();
    keepOnly({});
}

void FileSelection::keepOnly(const QSet<QString> &shown)
{
    // Done before store(), so that a listener to selectionChanged doesn't see an anchor that has
    // just been dropped.
    if (m_anchor && !shown.contains(*m_anchor))
        m_anchor.reset();
    store(shown);
}

std::optional<int> FileSelection::position(const QString &path) const
{
    if (m_positions.isEmpty() && !m_visible.isEmpty()) {
        m_positions.reserve(m_visible.size());
        for (int i = 0; i < m_visible.size(); ++i)
            m_positions.insert(m_visible.at(i), i);
    }
    const auto found = m_positions.constFind(path);
    if (found == m_positions.constEnd())
        return std::nullopt;
    return *found;
}

void FileSelection::click(const QString &path, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ControlModifier)) {
        QSet<QString> selection = m_selection;
        if (!selection.remove(path))
            selection.insert(path);
        setSelection(selection);
        m_anchor = path;
        return;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        std::optional<QString> anchor = m_anchor;
        // A set has no fixed order, so with several files selected the range may start from any
        // one of them.
        if (!anchor && !m_selection.isEmpty())
            anchor = *m_selection.cbegin();
        const std::optional<int> from = anchor ? position(*anchor) : std::nullopt;
        const std::optional<int> to = position(path);
        if (from && to) {
            const int first = std::min(*from, *to);
            const int last = std::max(*from, *to);
            // The end iterator is exclusive, hence the + 1: with the anchor at 5 and a click at 2,
            // positions 2 to 5 are selected, four files.
            setSelection(QSet<QString>(m_visible.cbegin() + first, m_visible.cbegin() + last + 1));
            return;
        }
    }
    select(path);
}

void FileSelection::select(const QString &path)
{
    setSelection({path});
    m_anchor = path;
}

void FileSelection::selectAll()
{
    setSelection(QSet<QString>(m_visible.cbegin(), m_visible.cend()));
}

void FileSelection::selectWhenShown(const QStringList &paths)
{
    QSet<QString> wanted(paths.cbegin(), paths.cend());
    if (!m_listShown) {
        setSelection(wanted);
        return;
    }
    QSet<QString> shown;
    for (const QString &path : paths) {
        if (position(path))
            shown.insert(path);
    }
    setSelection(shown);
    // Must follow setSelection(), which empties m_wanted.
    m_wanted = wanted - shown;
}

void FileSelection::forget(const QSet<QString> &paths)
{
    // Goes through store() below rather than setSelection(), so the other awaited files are still
    // awaited.
    m_wanted -= paths;
    if (m_anchor && paths.contains(*m_anchor))
        m_anchor.reset();
    if (m_selection.intersects(paths))
        store(m_selection - paths);
}

QStringList FileSelection::selectedPaths() const
{
    QStringList paths;
    paths.reserve(m_selection.size());
    QSet<QString> listed;
    for (const QString &path : m_visible) {
        if (listed.size() == m_selection.size())
            break;
        if (m_selection.contains(path) && !listed.contains(path)) {
            listed.insert(path);
            paths.append(path);
        }
    }
    QStringList unlisted;
    for (const QString &path : m_selection) {
        if (!listed.contains(path))
            unlisted.append(path);
    }
    // Sorted because the set's own order is arbitrary, and the same selection should give the same
    // list.
    std::sort(unlisted.begin(), unlisted.end());
    return paths + unlisted;
}
