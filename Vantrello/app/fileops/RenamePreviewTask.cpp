/*
 * Works through a queue of files, asking for one name at a time: text from the index, then the
 * name in the background, then a signal and the next file. Two flags steer it: one says the run
 * goes on, the other that a request is out.
 */
#include "Vantrello/app/fileops/RenamePreviewTask.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/search/TextIndex.h"

RenamePreviewTask::RenamePreviewTask(TextIndex &index, NamingModel model,
                                     std::function<bool(const QString &)> hasSuggestion, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_model(std::move(model))
    , m_hasSuggestion(std::move(hasSuggestion))
{
}

RenamePreviewTask::~RenamePreviewTask()
{
    m_stopNaming.stop();
}

void RenamePreviewTask::start(const QList<FileItem> &files)
{
    m_queue = files;
    m_running = !files.isEmpty();
    // With a request still out, its callback picks up the new queue; calling next() here too would
    // put two files under way. An empty list starts nothing and emits no finished().
    if (m_running && !m_fileUnderWay)
        next();
}

void RenamePreviewTask::stop()
{
    m_queue.clear();
    m_running = false;
}

void RenamePreviewTask::end()
{
    // A one-slot model server would otherwise stay busy for a sheet that
    // is gone.
    m_stopNaming.stop();
    stop();
}

void RenamePreviewTask::next()
{
    while (!m_queue.isEmpty() && m_hasSuggestion(m_queue.first().path()))
        m_queue.removeFirst();
    if (m_queue.isEmpty() || !m_running) {
        stop();
        Q_EMIT finished();
        return;
    }
    const FileItem item = m_queue.takeFirst();
    m_fileUnderWay = true;
    m_index.text(item, this, [this, item](const QString &text) {
        runInBackground(
            TaskPriority::UserInitiated, this,
            [text, labels = m_index.labels().value(item.path()), model = m_model, stop = m_stopNaming] {
                return suggestName(text, labels, model, stop).value_or(QString());
            },
            [this, path = item.path()](const QString &name) {
                m_fileUnderWay = false;
                Q_EMIT suggestionMade(path, name);
                if (m_running)
                    next();
            });
    });
}
