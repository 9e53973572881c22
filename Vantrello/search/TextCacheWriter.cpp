#include "Vantrello/search/TextCacheWriter.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/DataFiles.h"

#include <QFile>
#include <QMutex>

struct TextCacheWriter::State
{
    QMutex mutex;
    quint64 issued = 0; // numbers handed out (issuing thread only)
    quint64 landed = 0; // number of the newest request carried out (under mutex)
};

TextCacheWriter::TextCacheWriter(QString filePath)
    : m_filePath(std::move(filePath))
    , m_state(std::make_shared<State>())
{
}

void TextCacheWriter::save(TextCache cache)
{
    submit([cache = std::move(cache)](const QString &path) { writeFileAtomically(path, encodeTextCache(cache)); });
}

void TextCacheWriter::remove()
{
    submit([](const QString &path) { QFile::remove(path); });
}

void TextCacheWriter::submit(std::function<void(const QString &path)> operation)
{
    const quint64 number = ++m_state->issued;
    QtConcurrent::task([state = m_state, path = m_filePath, number, operation = std::move(operation)] {
        const QMutexLocker lock(&state->mutex);
        if (number < state->landed)
            return;
        operation(path);
        state->landed = number;
    })
        .withPriority(threadPoolPriority(TaskPriority::Background))
        .spawn(QtConcurrent::FutureResult::Ignore);
}
