#pragma once

#include "Vantrello/library/FileItem.h"

#include <QObject>
#include <QSizeF>
#include <QString>

#include <optional>

class TextIndex;

// The one-file inspector's load task: the pixel size of an image and the
// text read from the file. load() starts a run for a file; a later load()
// replaces it, and the result of a replaced run is dropped, so the state
// always belongs to the file on show. A one-off text read happens only for a
// file whose text the index does not hold. Main thread; the index must
// outlive the loader.
class InspectorLoader : public QObject
{
    Q_OBJECT
public:
    explicit InspectorLoader(TextIndex &index, QObject *parent = nullptr);

    void load(const FileItem &item);

    const QString &path() const { return m_path; }
    const std::optional<QString> &text() const { return m_text; }
    bool loadingText() const { return m_loadingText; }
    const std::optional<QSizeF> &dimensions() const { return m_dimensions; }
    bool copied() const { return m_copied; }
    void setCopied(bool copied);

Q_SIGNALS:
    // After any of the four values changed.
    void changed();

private:
    TextIndex &m_index;
    QString m_path;
    quint64 m_run = 0; // the run whose result may still be applied
    std::optional<QString> m_text;
    bool m_loadingText = false;
    std::optional<QSizeF> m_dimensions;
    bool m_copied = false;
};
