// The Nautilus extension: a menu provider that offers the Vantrello entries
// and opens their links. It runs inside the file manager, so it does no file
// access and no waiting: building a menu only reads the menu kind, and an
// entry reads the paths of its files when it is activated.
#include "FinderItems.h"
#include "Vantrello/platform/OpenLink.h"

#include <gmodule.h>
// The header declares the module's entry points without C linkage.
extern "C" {
#include <nautilus-extension.h>
}

namespace {

const char kFilesKey[] = "vantrello-files";   // the selected files (a list of NautilusFileInfo)
const char kFolderKey[] = "vantrello-folder"; // the folder whose background was clicked
const char kEntryKey[] = "vantrello-entry";   // the entry's id

// The path of a local file; empty for anything else (a remote location has
// no path here, and asking for one could wait on the network).
QByteArray localPath(NautilusFileInfo *info)
{
    QByteArray path;
    GFile *location = nautilus_file_info_get_location(info);
    if (location && g_file_is_native(location)) {
        if (char *raw = g_file_get_path(location)) {
            path = QByteArray(raw);
            g_free(raw);
        }
    }
    if (location)
        g_object_unref(location);
    return path;
}

void activate(NautilusMenuItem *item, gpointer)
{
    const auto *id = static_cast<const char *>(g_object_get_data(G_OBJECT(item), kEntryKey));
    const std::optional<FinderEntry> entry = finderEntry(QString::fromUtf8(id));
    if (!entry)
        return;
    QList<QByteArray> selected;
    auto *files = static_cast<GList *>(g_object_get_data(G_OBJECT(item), kFilesKey));
    for (GList *node = files; node; node = node->next) {
        const QByteArray path = localPath(NAUTILUS_FILE_INFO(node->data));
        if (!path.isEmpty())
            selected.append(path);
    }
    std::optional<QByteArray> targeted;
    if (auto *folder = static_cast<NautilusFileInfo *>(g_object_get_data(G_OBJECT(item), kFolderKey))) {
        const QByteArray path = localPath(folder);
        if (!path.isEmpty())
            targeted = path;
    }
    if (const std::optional<QUrl> link = finderLink(*entry, finderPaths(selected, targeted)))
        openLink(*link);
}

GList *menuItems(FinderMenuKind kind, GList *files, NautilusFileInfo *folder)
{
    GList *items = nullptr;
    for (const FinderEntry &entry : finderMenu(kind)) {
        const QByteArray name = finderItemName(kind, entry).toUtf8();
        NautilusMenuItem *item = nautilus_menu_item_new(name.constData(), entry.title.toUtf8().constData(), nullptr,
                                                        entry.iconName.toUtf8().constData());
        g_object_set_data_full(G_OBJECT(item), kEntryKey, g_strdup(entry.id.toUtf8().constData()), g_free);
        if (files)
            g_object_set_data_full(G_OBJECT(item), kFilesKey, nautilus_file_info_list_copy(files),
                                   reinterpret_cast<GDestroyNotify>(nautilus_file_info_list_free));
        if (folder)
            g_object_set_data_full(G_OBJECT(item), kFolderKey, g_object_ref(folder), g_object_unref);
        g_signal_connect(item, "activate", G_CALLBACK(activate), nullptr);
        items = g_list_append(items, item);
    }
    return items;
}

GList *fileItems(NautilusMenuProvider *, GList *files)
{
    return menuItems(FinderMenuKind::selectedItems, files, nullptr);
}

GList *backgroundItems(NautilusMenuProvider *, NautilusFileInfo *folder)
{
    return menuItems(FinderMenuKind::container, nullptr, folder);
}

GType providerType = 0;

void initMenuProvider(gpointer iface, gpointer)
{
    auto *provider = static_cast<NautilusMenuProviderInterface *>(iface);
    provider->get_file_items = fileItems;
    provider->get_background_items = backgroundItems;
}

void registerProvider(GTypeModule *module)
{
    const GTypeInfo info = {
        sizeof(GObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr, sizeof(GObject), 0, nullptr, nullptr,
    };
    providerType = g_type_module_register_type(module, G_TYPE_OBJECT, "VantrelloFinderProvider", &info,
                                               static_cast<GTypeFlags>(0));
    const GInterfaceInfo menuInfo = {initMenuProvider, nullptr, nullptr};
    g_type_module_add_interface(module, providerType, NAUTILUS_TYPE_MENU_PROVIDER, &menuInfo);
}

} // namespace

extern "C" {

G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule *module)
{
    registerProvider(module);
}

G_MODULE_EXPORT void nautilus_module_shutdown(void)
{
}

G_MODULE_EXPORT void nautilus_module_list_types(const GType **types, int *num_types)
{
    *types = &providerType;
    *num_types = 1;
}

} // extern "C"
