#include "Vantrello/cleanup/DuplicateTrashCheck.h"

#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/FileIdentity.h"

DuplicateTrashCheck::DuplicateTrashCheck(const DuplicateModel &model, const QStringList &batch)
    : m_model(model), m_batch(batch.cbegin(), batch.cend())
{
    const QList<DuplicateGroup> &groups = model.groups();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        for (const FileItem &item : groups.at(g).items) {
            if (model.marked().contains(item.path()) && m_batch.contains(item.path()))
                m_fileGroup.insert(item.path(), g);
        }
    }
    const QList<FolderGroup> &folderGroups = model.folderGroups();
    for (qsizetype g = 0; g < folderGroups.size(); ++g) {
        for (const FolderInfo &folder : folderGroups.at(g).folders) {
            if (model.markedFolders().contains(folder.path) && m_batch.contains(folder.path))
                m_folderGroup.insert(folder.path, g);
        }
    }
}

bool DuplicateTrashCheck::allows(const QString &path) const
{
    // Of the members that stay, the keeper answers for the group; when the
    // user sends the keeper along (itself or a folder holding it), another
    // member that stays does; when every member goes (the user confirmed
    // exactly that), none has to.
    const auto survivor = [this](const QString &keep, const QStringList &members) -> QString {
        if (!goes(keep))
            return keep;
        for (const QString &member : members) {
            if (!goes(member))
                return member;
        }
        return QString();
    };

    if (const auto it = m_fileGroup.constFind(path); it != m_fileGroup.cend()) {
        const DuplicateGroup &group = m_model.groups().at(*it);
        QStringList members;
        for (const FileItem &item : group.items)
            members.append(item.path());
        const QString stays = survivor(group.keep, members);
        return fileUnchanged(*it, path) && (stays.isEmpty() || fileUnchanged(*it, stays));
    }
    if (const auto it = m_folderGroup.constFind(path); it != m_folderGroup.cend()) {
        const FolderGroup &group = m_model.folderGroups().at(*it);
        QStringList members;
        for (const FolderInfo &folder : group.folders)
            members.append(folder.path);
        const QString stays = survivor(group.keep, members);
        return folderUnchanged(group, path, true) && (stays.isEmpty() || folderUnchanged(group, stays, false));
    }
    return true;
}

bool DuplicateTrashCheck::goes(const QString &path) const
{
    for (QString folder = path; folder.size() > 1; folder.truncate(qMax<qsizetype>(folder.lastIndexOf(u'/'), 1))) {
        if (m_batch.contains(folder))
            return true;
    }
    return false;
}

bool DuplicateTrashCheck::fileUnchanged(qsizetype group, const QString &path) const
{
    const QHash<QString, FileIdentity> &found = m_model.groups().at(group).found;
    const auto it = found.constFind(path);
    return it != found.cend() && stillIdentical(path, *it);
}

bool DuplicateTrashCheck::folderUnchanged(const FolderGroup &group, const QString &folder, bool nothingAdded) const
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
    // What the library would list in the folder now, by its own rules; the
    // kinds of record that the search leaves out (applications, links) do
    // not count. A name the library cannot list is something unknown.
    const ScanResult now = scanRoots({folder});
    if (now.skippedNames > 0)
        return false;
    for (const FileItem &item : now.items) {
        if (known.contains(item.path()) || item.category() == FileCategory::apps)
            continue;
        const std::optional<FileIdentity> identity = identityOf(item.path());
        if (!identity || identity->type != FileIdentity::Type::symlink)
            return false;
    }
    return true;
}
