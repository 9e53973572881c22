#include "Vantrello/desktop/CopyTextFromLink.h"

#include "Vantrello/desktop/DeepLink.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/FileStat.h"

#include <QFile>
#include <QTimer>

#include <fcntl.h>

namespace {

// statx of the path itself: a symbolic link is described as a link, so a
// link cannot lead the reader to a FIFO or a device.
std::optional<FileStat> regularFileStat(const QString &path)
{
    std::optional<FileStat> stat = statAt(AT_FDCWD, QFile::encodeName(path).constData());
    if (!stat || stat->type != FileStat::Type::regular)
        return std::nullopt;
    return stat;
}

} // namespace

std::optional<FileItem> makeFileItem(const QString &path)
{
    const std::optional<FileStat> stat = regularFileStat(path);
    if (!stat)
        return std::nullopt;
    return buildFileItem(path, *stat, false, downloadsPrefix());
}

void copyTextFromLink(const QStringList &paths, CopyTextFromLink::Services services)
{
    auto *work = new CopyTextFromLink(paths, std::move(services));
    // The router returns before the work begins.
    QTimer::singleShot(0, work, [work] { work->next(); });
}

CopyTextFromLink::CopyTextFromLink(const QStringList &paths, Services services)
    : m_paths(paths)
    , m_services(std::move(services))
{
}

void CopyTextFromLink::next()
{
    while (m_next < m_paths.size()) {
        const std::optional<QString> path = cleanLinkPath(m_paths[m_next++]);
        if (!path)
            continue;
        // Looked up at this moment: a scan that finished during an earlier
        // read is taken into account. The library's record is used only
        // while the path is still a regular file.
        std::optional<FileItem> item;
        if (regularFileStat(*path)) {
            item = m_services.libraryItem ? m_services.libraryItem(*path) : std::nullopt;
            if (!item)
                item = makeFileItem(*path);
        }
        if (!item || (m_services.readable && !m_services.readable(*item)))
            continue;
        m_services.text(*item, this, [this](const QString &text) {
            if (!text.isEmpty())
                m_texts.append(text);
            // A text given at once must not deepen the stack per file.
            QTimer::singleShot(0, this, [this] { next(); });
        });
        return;
    }
    finish();
}

void CopyTextFromLink::finish()
{
    if (m_texts.isEmpty()) {
        // An empty clipboard and the sound of success would say a copy was
        // made; the user's earlier clipboard would be lost for nothing.
        if (m_services.nothingCopied)
            m_services.nothingCopied();
    } else {
        if (m_services.setClipboard)
            m_services.setClipboard(m_texts.join(QStringLiteral("\n\n")));
        if (m_services.beep)
            m_services.beep();
    }
    Q_EMIT finished();
    deleteLater();
}
