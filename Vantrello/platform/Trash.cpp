#include "Vantrello/platform/Trash.h"

// GLib names a struct member "signals", which Qt's keyword macro would
// rewrite.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QFile>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<struct stat> lstatOf(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    return st;
}

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The folder where the volume holding `folder` (a real path) is mounted: the
// highest folder above it on the same device.
QByteArray topFolderOf(QByteArray folder, dev_t device)
{
    while (folder != "/") {
        const QByteArray up = parentOf(folder);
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

QString gioFailure(const GError *error)
{
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_FOUND:
            return QStringLiteral("It no longer exists.");
        case G_IO_ERROR_FILENAME_TOO_LONG:
            return QStringLiteral("Its name is too long for the Trash.");
        case G_IO_ERROR_PERMISSION_DENIED:
            return QStringLiteral("The Trash can't be written to.");
        case G_IO_ERROR_NOT_SUPPORTED:
            return QStringLiteral("Its volume has no Trash.");
        default:
            break;
        }
    }
    return QString::fromUtf8(error->message);
}

} // namespace

QString volumeTrashProblem(const QString &topFolder)
{
    const QByteArray top = QFile::encodeName(topFolder);
    const QByteArray uid = QByteArray::number(::geteuid());
    static const QString unsafe = QStringLiteral("The Trash folder on its volume isn't safe to use.");
    // The admin's shared ".Trash" (sticky, so nobody removes another's
    // folder) holds one folder per user, which is used when it is there.
    if (const std::optional<struct stat> shared = lstatOf(top + "/.Trash");
        shared && S_ISDIR(shared->st_mode) && (shared->st_mode & S_ISVTX)) {
        if (const std::optional<struct stat> own = lstatOf(top + "/.Trash/" + uid); own && S_ISDIR(own->st_mode)
                                                                                 && own->st_uid == ::geteuid())
            return isPrivateFolder(*own) ? QString() : unsafe;
    }
    const std::optional<struct stat> own = lstatOf(top + "/.Trash-" + uid);
    return !own || isPrivateFolder(*own) ? QString() : unsafe;
}

TrashResult moveFileToTrash(const QString &path)
{
    if (path.isEmpty())
        return {QStringLiteral("It no longer exists.")};
    const QByteArray encoded = QFile::encodeName(path);
    const std::optional<struct stat> entry = lstatOf(encoded);
    if (!entry)
        return {QStringLiteral("It no longer exists.")};

    // GIO takes a file on another volume to that volume's Trash folder and
    // checks only who owns it: a folder another user could read, or a link
    // someone planted, must stop the move before GIO gets there.
    struct stat home;
    if (::stat(g_get_home_dir(), &home) != 0 || home.st_dev != entry->st_dev) {
        char *real = ::realpath(parentOf(encoded).constData(), nullptr);
        if (!real)
            return {QStringLiteral("It no longer exists.")};
        const QByteArray folder(real);
        ::free(real);
        if (const QString problem = volumeTrashProblem(QFile::decodeName(topFolderOf(folder, entry->st_dev)));
            !problem.isEmpty())
            return {problem};
    }

    GFile *file = g_file_new_for_path(encoded.constData());
    GError *error = nullptr;
    const bool moved = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (moved)
        return {};
    TrashResult result{gioFailure(error)};
    g_error_free(error);
    return result;
}
