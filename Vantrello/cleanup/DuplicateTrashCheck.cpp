#include "Vantrello/cleanup/DuplicateTrashCheck.h"

#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/platform/FileIdentity.h"
#include "Vantrello/platform/FileStat.h"

#include <QFile>

#include <optional>

namespace {

// Every entry below `folder` but the folders themselves, by path, with its
// identity; absent when some folder cannot be listed, or an entry cannot be
// examined or named, so that nothing unknown passes. Links are listed as
// links and never followed.
std::optional<QHash<QString, FileIdentity>> everythingBelow(const QString &folder)
{
    QHash<QString, FileIdentity> found;
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        Directory listing(QFile::encodeName(current), Directory::Links::refuse);
        if (!listing.isOpen())
            return std::nullopt;
        for (const DirectoryEntry &entry : listing.entries()) {
            const QString name = QFile::decodeName(entry.name);
            if (QFile::encodeName(name) != entry.name)
                return std::nullopt;
            const QString path = current + u'/' + name;
            const std::optional<FileIdentity> identity = identityOf(path);
            if (!identity)
                return std::nullopt;
            if (identity->type == FileIdentity::Type::directory)
                pending.append(path);
            else
                found.insert(path, *identity);
        }
    }
    return found;
}

} // namespace

DuplicateTrashCheck::DuplicateTrashCheck(const DuplicateModel &model, const QStringList &batch)
    : m_groups(model.groups())
    , m_folderGroups(model.folderGroups())
    , m_marked(model.marked())
    , m_markedFolders(model.markedFolders())
    , m_batchList(batch)
{
}

void DuplicateTrashCheck::index() const
{
    std::call_once(m_indexed, [this] {
        m_batch = QSet<QString>(m_batchList.cbegin(), m_batchList.cend());
        for (qsizetype g = 0; g < m_groups.size(); ++g) {
            for (const FileItem &item : m_groups.at(g).items) {
                if (m_marked.contains(item.path()) && m_batch.contains(item.path()))
                    m_fileGroup.insert(item.path(), g);
            }
        }
        for (qsizetype g = 0; g < m_folderGroups.size(); ++g) {
            for (const FolderInfo &folder : m_folderGroups.at(g).folders) {
                if (m_markedFolders.contains(folder.path) && m_batch.contains(folder.path))
                    m_folderGroup.insert(folder.path, g);
            }
        }
    });
}

QString DuplicateTrashCheck::reasonToStay(const QString &path) const
{
    index();
    if (const auto it = m_fileGroup.constFind(path); it != m_fileGroup.cend())
        return reasonInGroup(m_groups.at(*it), path);
    if (const auto it = m_folderGroup.constFind(path); it != m_folderGroup.cend())
        return reasonInGroup(m_folderGroups.at(*it), path);
    return QString();
}

template <typename Group>
QString DuplicateTrashCheck::reasonInGroup(const Group &group, const QString &path) const
{
    static const QString changed = QStringLiteral("It changed since the search found it.");
    static const QString copyChanged = QStringLiteral("The copy that stays changed or is gone.");
    if (!unchanged(group, path, true))
        return changed;
    QStringList members;
    forEachMember(group, [&members](const QString &member, qint64) { members.append(member); });
    const QString stays = survivor(group.keep, members);
    return stays.isEmpty() || unchanged(group, stays, false) ? QString() : copyChanged;
}

QString DuplicateTrashCheck::survivor(const QString &keep, const QStringList &members) const
{
    // When the user sends the keeper along (itself or a folder holding it),
    // another member that stays answers for the group; when every member
    // goes (the user confirmed exactly that), none has to.
    if (!goes(keep))
        return keep;
    for (const QString &member : members) {
        if (!goes(member))
            return member;
    }
    return QString();
}

bool DuplicateTrashCheck::goes(const QString &path) const
{
    for (QString folder = path; folder.size() > 1; folder.truncate(qMax<qsizetype>(folder.lastIndexOf(u'/'), 1))) {
        if (m_batch.contains(folder))
            return true;
    }
    return false;
}

bool DuplicateTrashCheck::unchanged(const DuplicateGroup &group, const QString &path, bool) const
{
    const auto it = group.found.constFind(path);
    return it != group.found.cend() && stillIdentical(path, *it);
}

bool DuplicateTrashCheck::unchanged(const FolderGroup &group, const QString &folder, bool nothingAdded) const
{
    const QList<FoundFile> files = group.found.value(folder);
    if (files.isEmpty())
        return false;
    QSet<QString> known;
    for (const FoundFile &file : files) {
        if (!file.identity || !stillIdentical(file.path, *file.identity))
            return false;
        known.insert(file.path);
    }
    if (!nothingAdded)
        return true;
    // Everything the folder holds now, hidden files, links and what the
    // library never lists included: all of it goes with the folder, so all
    // of it must be what the search compared.
    const std::optional<QHash<QString, FileIdentity>> now = everythingBelow(folder);
    if (!now)
        return false;
    for (auto it = now->cbegin(); it != now->cend(); ++it) {
        if (!known.contains(it.key()))
            return false;
    }
    return true;
}
