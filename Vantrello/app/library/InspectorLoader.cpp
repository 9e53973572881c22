/*
 * Gathers what the inspector shows of one file beyond its record. load() clears the copied mark,
 * reads an image's dimensions at once, then takes the text from the index or asks for it;
 * changed() is emitted at each stage.
 */
#include "Vantrello/app/library/InspectorLoader.h"

#include "Vantrello/search/TextExtractor.h"
#include "Vantrello/search/TextIndex.h"

InspectorLoader::InspectorLoader(TextIndex &index, QObject *parent)
    : QObject(parent), m_index(index)
{
}

void InspectorLoader::load(const FileItem &item)
{
    const quint64 run = ++m_run;
    m_path = item.path();
    m_copied = false;
    m_loadingText = false;
    // Only the image's header is read, never its pixels.
    m_dimensions = item.category() == FileCategory::images ? TextExtractor::imageProperties(item.path()) : std::nullopt;
    if (!TextExtractor::canExtract(item)) {
        m_text.reset();
        Q_EMIT changed();
        return;
    }
    const auto indexed = m_index.texts().constFind(item.path());
    if (indexed != m_index.texts().constEnd()) {
        m_text = indexed->text();
        Q_EMIT changed();
        return;
    }
    m_loadingText = true;
    Q_EMIT changed();
    // The run number is captured by value: if file A starts run 1 and file B run 2, A's late
    // answer finds 1 != 2 and is dropped.
    m_index.text(item, this, [this, run](const QString &text) {
        if (run != m_run)
            return; // another file is on show now
        m_text = text;
        m_loadingText = false;
        Q_EMIT changed();
    });
}

void InspectorLoader::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT changed();
}
