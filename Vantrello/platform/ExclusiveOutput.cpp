#include "Vantrello/platform/ExclusiveOutput.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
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
    QByteArray pattern = QFile::encodeName(folder) + "/." + name + ".vantrello-XXXXXX";
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    m_path = QFile::decodeName(pattern);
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
    return result;
}
