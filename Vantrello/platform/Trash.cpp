#include "Vantrello/platform/Trash.h"

#include "Vantrello/platform/PathPlace.h"
#include "Vantrello/platform/TrashRecord.h"

// GLib names a struct member "signals", which Qt's keyword macro would
// rewrite.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QFile>
#include <QScopeGuard>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kGone = QStringLiteral("It no longer exists.");
const QString kNameTooLong = QStringLiteral("Its name is too long for the Trash.");
const QString kFolderFixed = QStringLiteral("Its folder can't be changed.");
const QString kTrashUnwritable = QStringLiteral("The Trash can't be written to.");
const QString kNoVolumeTrash = QStringLiteral("Its volume has no Trash.");
const QString kVolumeTrashUnsafe = QStringLiteral("The Trash folder on its volume isn't safe to use.");
const QString kHomeTrashUnsafe = QStringLiteral("The Trash folder isn't safe to use.");
const QString kNoRecord = QStringLiteral("The Trash couldn't keep a record of where it came from.");
const QString kInTrashWithoutRecord =
    QStringLiteral("It went to the Trash, but the Trash has no record of where it came from.");

std::optional<struct stat> lstatOf(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<QByteArray> realPathOf(const QByteArray &path)
{
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return std::nullopt;
    QByteArray result(real);
    ::free(real);
    return result;
}

// The folder where the volume holding `folder` (a real path) is mounted: the
// highest folder above it on the same device.
QByteArray topFolderOf(QByteArray folder, dev_t device)
{
    while (folder != "/") {
        const QByteArray up = placeOf(folder).folder;
        struct stat st;
        if (::stat(up.constData(), &st) != 0 || st.st_dev != device)
            break;
        folder = up;
    }
    return folder;
}

// A Trash folder of the user's own: a real folder, theirs, closed to others.
bool isPrivateFolder(const struct stat &st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

// The "info" and "files" folders of a Trash folder, where present, must be
// real folders of the user's: a link there would take the file, and its
// record, somewhere else.
bool subfoldersAreOwn(const QByteArray &trash)
{
    for (const char *sub : {"/info", "/files"}) {
        const std::optional<struct stat> st = lstatOf(trash + sub);
        if (st && (!S_ISDIR(st->st_mode) || st->st_uid != ::geteuid()))
            return false;
    }
    return true;
}

bool canChange(const QByteArray &folder)
{
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0
        || (errno != EACCES && errno != EPERM && errno != EROFS);
}

// Why the file's own folder will not let it go (a read-only folder or
// volume, no write permission, a sticky folder of someone else's), or empty.
QString folderProblem(const QByteArray &folder, const struct stat &entry)
{
    if (!canChange(folder))
        return kFolderFixed;
    struct stat st;
    if (::geteuid() != 0 && ::stat(folder.constData(), &st) == 0 && (st.st_mode & S_ISVTX)
        && entry.st_uid != ::geteuid() && st.st_uid != ::geteuid())
        return kFolderFixed;
    return {};
}

// The Trash a file goes to, as GIO picks it: the home Trash for the home's
// volume, else the volume's own (one of `folders`, below `top`).
struct TrashPlace
{
    QList<QByteArray> folders;
    QByteArray top; // empty for the home Trash
    QString problem;
};

// The volume's Trash folder for this user: the admin's shared ".Trash/<uid>"
// when ".Trash" is a real folder with the sticky bit and the user's folder
// in it is theirs, else ".Trash-<uid>".
QByteArray volumeTrashFolder(const QByteArray &top)
{
    const QByteArray uid = QByteArray::number(::geteuid());
    if (const std::optional<struct stat> shared = lstatOf(top + "/.Trash");
        shared && S_ISDIR(shared->st_mode) && (shared->st_mode & S_ISVTX)) {
        if (const std::optional<struct stat> own = lstatOf(top + "/.Trash/" + uid);
            own && S_ISDIR(own->st_mode) && own->st_uid == ::geteuid())
            return top + "/.Trash/" + uid;
    }
    return top + "/.Trash-" + uid;
}

TrashPlace trashPlaceFor(const QByteArray &path, const struct stat &entry)
{
    // GIO goes by the folder a file is in (through links), by a folder
    // itself.
    dev_t device = entry.st_dev;
    if (!S_ISDIR(entry.st_mode)) {
        struct stat folder;
        if (::stat(placeOf(path).folder.constData(), &folder) != 0)
            return {{}, {}, kGone};
        device = folder.st_dev;
    }
    struct stat home;
    if (::stat(g_get_home_dir(), &home) == 0 && home.st_dev == device) {
        const QByteArray trash = QByteArray(g_get_user_data_dir()) + "/Trash";
        return {{trash}, {}, subfoldersAreOwn(trash) ? QString() : kHomeTrashUnsafe};
    }
    const std::optional<QByteArray> real = realPathOf(placeOf(path).folder);
    if (!real)
        return {{}, {}, kGone};
    const QByteArray top = topFolderOf(*real, device);
    const QByteArray uid = QByteArray::number(::geteuid());
    // GIO makes ".Trash/<uid>" when the shared folder lets it, else uses
    // ".Trash-<uid>": the file is looked for in both.
    const QByteArray chosen = volumeTrashFolder(top);
    const QByteArray shared = top + "/.Trash/" + uid;
    return {{chosen, chosen == shared ? top + "/.Trash-" + uid : shared},
            top,
            volumeTrashProblem(QFile::decodeName(top))};
}

QString gioFailure(const GError *error, const TrashPlace &place, const QByteArray &path, const struct stat &entry)
{
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_FOUND:
            return kGone;
        case G_IO_ERROR_FILENAME_TOO_LONG:
            return kNameTooLong;
        case G_IO_ERROR_PERMISSION_DENIED:
        case G_IO_ERROR_READ_ONLY:
            // Either end of the move may have refused it.
            if (const QString problem = folderProblem(placeOf(path).folder, entry); !problem.isEmpty())
                return problem;
            return kTrashUnwritable;
        case G_IO_ERROR_NOT_SUPPORTED:
            return place.top.isEmpty() ? kTrashUnwritable : kNoVolumeTrash;
        default:
            break;
        }
    }
    return QString::fromUtf8(error->message);
}

// The file `trashed` of the Trash folder as it lies there now, with what
// its record says; absent when either cannot be read.
std::optional<TrashedFile> trashedFile(const QByteArray &folder, const QByteArray &trashed,
                                       const QByteArray &originalPath, const QByteArray &top)
{
    const std::optional<FileIdentity> identity = identityOf(QFile::decodeName(trashedFilePath(folder, trashed)));
    const std::optional<TrashInfo> info = readRecord(folder, trashed);
    if (!identity || !info)
        return std::nullopt;
    return TrashedFile{originalPath, folder, trashed, top, info->deletionDate, *identity};
}

// After GIO reported the move: the file must be restorable from its record.
// GIO writes the record through a longer temporary name and ignores a
// failure there, leaving an empty record; such a file comes back.
TrashResult confirmRecord(const TrashPlace &place, const QByteArray &path, const struct stat &entry)
{
    const QByteArray name = placeOf(path).name;
    // GIO records a path on another volume relative to its top folder, as
    // the real folder (links resolved) spells it.
    QList<QByteArray> places{path};
    if (!place.top.isEmpty()) {
        if (const std::optional<QByteArray> real = realPathOf(placeOf(path).folder))
            places.prepend(*real + '/' + name);
    }
    for (const QByteArray &folder : place.folders) {
        const std::optional<QByteArray> trashed = findTrashedName(folder, name, entry.st_dev, entry.st_ino);
        if (!trashed)
            continue;
        for (const QByteArray &recorded : std::as_const(places)) {
            if (recordNames(folder, *trashed, recorded, place.top))
                return {{}, trashedFile(folder, *trashed, recorded, place.top)};
        }
        const QString why = trashed->size() > trashNameRoom(folder) ? kNameTooLong : kNoRecord;
        if (putBack(folder, *trashed, path))
            return {why};
        // Something is at its old place now: the file stays in the Trash,
        // with a record written in place so that it can still be restored.
        if (writeRecord(folder, *trashed, places.first(), place.top)
            && recordNames(folder, *trashed, places.first(), place.top))
            return {{}, trashedFile(folder, *trashed, places.first(), place.top)};
        return {kInTrashWithoutRecord};
    }
    // Not found under any name GIO gives: it went where GIO said, which
    // cannot be checked further.
    return {};
}

} // namespace

QString volumeTrashProblem(const QString &topFolder)
{
    const QByteArray top = QFile::encodeName(topFolder);
    // The admin's shared ".Trash" (sticky, so nobody removes another's
    // folder) holds one folder per user, which is used when it is there.
    const QByteArray trash = volumeTrashFolder(top);
    const std::optional<struct stat> own = lstatOf(trash);
    if (!own)
        return {};
    return isPrivateFolder(*own) && subfoldersAreOwn(trash) ? QString() : kVolumeTrashUnsafe;
}

TrashResult moveFileToTrash(const QString &path)
{
    if (path.isEmpty())
        return {kGone};
    GFile *file = g_file_new_for_path(QFile::encodeName(path).constData());
    // The path as GIO has it (and writes into the record).
    const QByteArray encoded(g_file_peek_path(file));
    const auto unref = qScopeGuard([file] { g_object_unref(file); });
    const std::optional<struct stat> entry = lstatOf(encoded);
    if (!entry)
        return {kGone};

    // GIO takes a file on another volume to that volume's Trash folder and
    // checks only who owns it: a folder another user could read, or a link
    // someone planted, must stop the move before GIO gets there. A move GIO
    // would make without a record it can write is refused here too.
    const TrashPlace place = trashPlaceFor(encoded, *entry);
    if (!place.problem.isEmpty())
        return {place.problem};
    if (const QString problem = folderProblem(placeOf(encoded).folder, *entry); !problem.isEmpty())
        return {problem};
    if (placeOf(encoded).name.size() > trashNameRoom(place.folders.first()))
        return {kNameTooLong};

    GError *error = nullptr;
    if (g_file_trash(file, nullptr, &error))
        return confirmRecord(place, encoded, *entry);
    TrashResult result{gioFailure(error, place, encoded, *entry)};
    g_error_free(error);
    return result;
}
