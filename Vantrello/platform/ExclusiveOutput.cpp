#include "Vantrello/platform/ExclusiveOutput.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ExclusiveOutput::ExclusiveOutput(const QString &folder, const QString &hint)
{
    // Only plain letters and digits of the hint, and few of them: the name
    // stays far below the 255-byte limit and decodes back to the same bytes.
    QByteArray name;
    for (const QChar c : hint) {
        if (name.size() >= 32)
            break;
        if (c.unicode() < 128 && c.isLetterOrNumber())
            name.append(char(c.unicode()));
    }
    const QByteArray encodedFolder = QFile::encodeName(folder);
    struct stat folderStat;
    if (::stat(encodedFolder.constData(), &folderStat) != 0) {
        m_error = errno;
        return;
    }
    // The hidden name is in the journal before the file exists, so one left
    // by an interruption is removed at the next start.
    for (int attempt = 0; attempt < 100; ++attempt) {
        JournalRecord record;
        record.kind = JournalRecord::Kind::output;
        record.temporary = encodedFolder + '/' + hiddenOutputName(name);
        record.temporaryDevice = quint64(folderStat.st_dev);
        m_entry = JournalEntry(record);
        if (!m_entry.isWritten()) {
            m_error = m_entry.error();
            return;
        }
        m_fd = ::open(record.temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0 && !m_entry.recordTemporary(m_fd)) {
            m_error = m_entry.error();
            ::close(m_fd);
            m_fd = -1;
            ::unlink(record.temporary.constData());
            m_entry.end();
            return;
        }
        if (m_fd >= 0) {
            m_path = QFile::decodeName(record.temporary);
            return;
        }
        m_error = errno;
        m_entry.end();
        if (m_error != EEXIST)
            return;
    }
}

ExclusiveOutput::~ExclusiveOutput()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_published && !m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
}

MoveResult ExclusiveOutput::publish(const QString &target)
{
    if (m_path.isEmpty())
        return {MoveStatus::failed, m_error};
    ::fchmod(m_fd, 0644);
    const MoveResult result = renameWithoutReplacing(m_path, target);
    m_published = result.status == MoveStatus::moved;
    if (m_published)
        m_entry.end();
    return result;
}
