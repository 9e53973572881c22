#pragma once

#include "Vantrello/fileops/FileNames.h"
#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/StopRequest.h"

#include <QList>
#include <QObject>

#include <functional>

class TextIndex;

// The rename sheet's previewTask: the names suggested from the files'
// contents, one file at a time in the order given. Each file's text comes
// from the text index, its name from suggestName on the pool of work the
// user waits for, so the window never waits. Main thread.
class RenamePreviewTask : public QObject
{
    Q_OBJECT

public:
    // `hasSuggestion` tells of a file (by path) that needs asking no more.
    RenamePreviewTask(TextIndex &index, NamingModel model, std::function<bool(const QString &)> hasSuggestion,
                      QObject *parent = nullptr);
    // Ends the model's request for the file under way.
    ~RenamePreviewTask() override;

    // Goes through `files`, replacing the run before: a file already under
    // way finishes, and this run goes on from there. Files that have a
    // suggestion by the time their turn comes are skipped.
    void start(const QList<FileItem> &files);
    // Asks about no further file; a file under way still reports.
    void stop();
    // Stops, and ends the model's request for the file under way at once
    // (whoever wanted its name is gone).
    void end();
    // Whether files remain to be asked about in this run.
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void suggestionMade(const QString &path, const QString &name);
    // The run went through its files.
    void finished();

private:
    void next();

    TextIndex &m_index;
    NamingModel m_model;
    std::function<bool(const QString &)> m_hasSuggestion;
    QList<FileItem> m_queue;
    bool m_running = false;
    bool m_fileUnderWay = false;
    StopRequest m_stopNaming;
};
