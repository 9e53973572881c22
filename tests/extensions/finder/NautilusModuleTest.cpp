// Loads the built Nautilus module as the file manager does, asks its menu
// provider for entries over stand-in file objects, activates them, and reads
// the links that reached the "vantrello:" handler (a recorder registered in a
// temporary home).
#include "ServiceMenu.h"
#include "Vantrello/platform/DesktopEntry.h"

#include "support/TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QUrl>

#include <gmodule.h>
// The header declares the module's entry points without C linkage.
extern "C" {
#include <nautilus-extension.h>
}

#include <gtest/gtest.h>

namespace {

// A file as the file manager would describe it: only its location.
struct FakeFileInfo
{
    // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
    // parent structure.
    GObject parent;
    // Owned by the object and released in fakeFinalize.
    GFile *location;
};

GFile *fakeLocation(NautilusFileInfo *info)
{
    // The caller gets a reference of its own to release, so the fake's stays valid for later
    // calls.
    return G_FILE(g_object_ref(reinterpret_cast<FakeFileInfo *>(info)->location));
}

void fakeFinalize(GObject *object)
{
    g_clear_object(&reinterpret_cast<FakeFileInfo *>(object)->location);
    // The base class has to finish the job, or what GObject itself holds for the instance would
    // not be freed.
    G_OBJECT_CLASS(g_type_class_peek(G_TYPE_OBJECT))->finalize(object);
}

GType fakeFileInfoType()
{
    // A type name can be registered only once in a process, so the static runs the registration on
    // the first call and keeps the result. The interface is added in the same step, before any
    // instance can exist.
    static GType type = [] {
        const GType made = g_type_register_static_simple(
            G_TYPE_OBJECT, "VantrelloTestFileInfo", sizeof(GObjectClass),
            [](gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = fakeFinalize; }, sizeof(FakeFileInfo),
            nullptr, static_cast<GTypeFlags>(0));
        const GInterfaceInfo iface = {
            [](gpointer table, gpointer) {
                // Only the location is provided; the other functions of the interface are left
                // unset.
                static_cast<NautilusFileInfoInterface *>(table)->get_location = fakeLocation;
            },
            nullptr, nullptr};
        g_type_add_interface_static(made, NAUTILUS_TYPE_FILE_INFO, &iface);
        return made;
    }();
    return type;
}

NautilusFileInfo *fileInfo(GFile *location)
{
    auto *info = static_cast<FakeFileInfo *>(g_object_new(fakeFileInfoType(), nullptr));
    // Takes over the caller's reference, so callers pass a newly made GFile and do not release it.
    info->location = location;
    return NAUTILUS_FILE_INFO(info);
}

NautilusFileInfo *localFile(const QByteArray &path)
{
    // The path is passed on as bytes, so a name such as "caf\xe9", which is not UTF-8, reaches the
    // module as it is.
    return fileInfo(g_file_new_for_path(path.constData()));
}

GType testTypeModuleType()
{
    static GType type = g_type_register_static_simple(
        G_TYPE_TYPE_MODULE, "VantrelloTestTypeModule", sizeof(GTypeModuleClass),
        [](gpointer klass, gpointer) {
            // GTypeModule leaves loading and unloading to its subclasses. Here the module is
            // opened by hand, so load has only to report success for g_type_module_use to succeed.
            G_TYPE_MODULE_CLASS(klass)->load = [](GTypeModule *) -> gboolean { return TRUE; };
            G_TYPE_MODULE_CLASS(klass)->unload = [](GTypeModule *) {};
        },
        sizeof(GTypeModule), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

// The item is a borrowed pointer: the reference belongs to m_items, and TearDown releases it.
struct Item
{
    QString label;
    NautilusMenuItem *item;
};

// The module is loaded and its provider made once for the whole suite. Each test starts with no
// record of links and releases the files and menu items it gathered.
class NautilusModuleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_home = new TempHome;
        s_record = s_home->filePath(QStringLiteral("links.txt"));
        // The recorder is the default handler of the scheme, as the run
        // script makes the application.
        s_home->createFile(QStringLiteral(".local/share/applications/vantrello-recorder.desktop"),
                           "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
                           "MimeType=x-scheme-handler/vantrello;\nExec="
                               + desktopEntryExecArgument(QStringLiteral(VANTRELLO_TOOL_LINK_RECORDER)).toUtf8() + ' '
                               + desktopEntryExecArgument(s_record).toUtf8() + " %u\n");
        // Names the recorder as the default for the scheme, so opening a link runs it rather than
        // another program.
        s_home->createFile(QStringLiteral(".config/mimeapps.list"),
                           "[Default Applications]\nx-scheme-handler/vantrello=vantrello-recorder.desktop\n");

        // Bound locally, the module adds no symbols to the test program, and its entry points are
        // found only through the lookups below.
        GModule *module = g_module_open(VANTRELLO_FINDER_MODULE, G_MODULE_BIND_LOCAL);
        ASSERT_TRUE(module) << g_module_error();
        void (*initialize)(GTypeModule *) = nullptr;
        void (*listTypes)(const GType **, int *) = nullptr;
        ASSERT_TRUE(g_module_symbol(module, "nautilus_module_initialize", reinterpret_cast<gpointer *>(&initialize)));
        ASSERT_TRUE(g_module_symbol(module, "nautilus_module_list_types", reinterpret_cast<gpointer *>(&listTypes)));
        // Kept in a static member, since it is needed again when the suite ends.
        ASSERT_TRUE(g_module_symbol(module, "nautilus_module_shutdown", reinterpret_cast<gpointer *>(&s_shutdown)));
        auto *typeModule = G_TYPE_MODULE(g_object_new(testTypeModuleType(), nullptr));
        // Marks the type module as in use before it is handed to the entry point, which may
        // register types through it.
        g_type_module_use(typeModule);
        initialize(typeModule);
        const GType *types = nullptr;
        int count = 0;
        listTypes(&types, &count);
        // The module must offer exactly one type, and that a menu provider, before an instance is
        // made and cast to it.
        ASSERT_EQ(count, 1);
        ASSERT_TRUE(g_type_is_a(types[0], NAUTILUS_TYPE_MENU_PROVIDER));
        s_provider = NAUTILUS_MENU_PROVIDER(g_object_new(types[0], nullptr));
    }

    static void TearDownTestSuite()
    {
        // The provider goes before the module is shut down, while everything its code may use is
        // still in place.
        g_clear_object(&s_provider);
        // Null when the set-up stopped before the lookup.
        if (s_shutdown)
            s_shutdown();
        delete s_home;
    }

    void SetUp() override
    {
        // A suite set-up that ended early leaves the provider null, and each test then stops here
        // instead of calling it.
        ASSERT_TRUE(s_provider);
        // The handler's record is shared by the suite, so it is removed to let links() count only
        // what this test opened.
        QFile::remove(s_record);
    }

    void TearDown() override
    {
        g_list_free_full(m_items, g_object_unref);
        g_list_free_full(m_files, g_object_unref);
    }

    // Takes over the references to the files. The provider is given the whole of m_files, so a
    // second call in the same test passes the files of earlier calls along as well.
    QList<Item> fileItems(const QList<NautilusFileInfo *> &files)
    {
        for (NautilusFileInfo *file : files)
            m_files = g_list_append(m_files, file);
        return items(nautilus_menu_provider_get_file_items(s_provider, m_files));
    }

    QList<Item> backgroundItems(NautilusFileInfo *folder)
    {
        // The folder is added to the list only so that TearDown releases it; the provider is given
        // the folder itself.
        m_files = g_list_append(m_files, folder);
        return items(nautilus_menu_provider_get_background_items(s_provider, folder));
    }

    QList<Item> items(GList *list)
    {
        QList<Item> result;
        for (GList *node = list; node; node = node->next) {
            char *label = nullptr;
            // g_object_get hands out a copy of the label, which is freed once it has been
            // converted.
            g_object_get(node->data, "label", &label, nullptr);
            result.append({QString::fromUtf8(label), NAUTILUS_MENU_ITEM(node->data)});
            g_free(label);
        }
        // Joins the nodes to m_items, which owns them and the items from here on. The list passed
        // in must not be freed separately.
        m_items = g_list_concat(m_items, list);
        return result;
    }

    // The links the handler received, waiting for `count` of them (the
    // handler runs as its own process) up to a bound only a fault reaches.
    static QList<QByteArray> links(int count)
    {
        QDeadlineTimer deadline(60'000);
        QList<QByteArray> lines;
        do {
            // Opened anew on each round, as the file does not exist until the first handler has
            // written to it.
            QFile file(s_record);
            if (file.open(QIODevice::ReadOnly)) {
                lines = file.readAll().split('\n');
                // The newline at the end of the record leaves an empty piece after the split,
                // which would count as a link.
                lines.removeAll(QByteArray());
            }
            // More lines than asked for are returned too, so a caller's comparison notices an
            // extra link. When the time runs out, the lines read so far are returned and the
            // comparison fails.
            if (lines.size() >= count)
                break;
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return lines;
    }

    static QStringList labels(const QList<Item> &items)
    {
        QStringList list;
        for (const Item &item : items)
            list.append(item.label);
        return list;
    }

    static TempHome *s_home;
    static QString s_record;
    static NautilusMenuProvider *s_provider;
    static void (*s_shutdown)();
    GList *m_items = nullptr;
    GList *m_files = nullptr;
};

TempHome *NautilusModuleTest::s_home = nullptr;
QString NautilusModuleTest::s_record;
NautilusMenuProvider *NautilusModuleTest::s_provider = nullptr;
void (*NautilusModuleTest::s_shutdown)() = nullptr;

const QStringList kAllTitles = {"Show in Vantrello", "Copy Text with Vantrello", "Add to Vantrello Shelf"};

TEST_F(NautilusModuleTest, SelectedFilesGetThreeEntriesThatOpenTheirLinks)
{
    const QList<Item> items =
        fileItems({localFile("/home/me/a b.pdf"), localFile("/home/me/c&d #1.txt"), localFile("/home/me/caf\xe9")});
    ASSERT_EQ(labels(items), kAllTitles);

    for (const Item &item : items)
        nautilus_menu_item_activate(item.item);
    // Three processes race to the record: compare as a set.
    QList<QByteArray> got = links(3);
    // Sorting frees the comparison from the order of the links only; the order of the paths within
    // a link is still checked.
    std::sort(got.begin(), got.end());
    // In the second name both "&" and "#" have to be encoded: a bare "#" would end the query and
    // begin a fragment.
    QList<QByteArray> expected = {
        "vantrello://reveal?path=/home/me/a%20b.pdf",
        "vantrello://copytext?path=/home/me/a%20b.pdf&path=/home/me/c%26d%20%231.txt&path=/home/me/caf%E9",
        "vantrello://shelf?path=/home/me/a%20b.pdf&path=/home/me/c%26d%20%231.txt&path=/home/me/caf%E9",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST_F(NautilusModuleTest, AFoldersBackgroundOffersShowForThatFolder)
{
    const QList<Item> items = backgroundItems(localFile("/home/me/Some Folder"));
    ASSERT_EQ(labels(items), QStringList{"Show in Vantrello"});
    nautilus_menu_item_activate(items[0].item);
    EXPECT_EQ(links(1), QList<QByteArray>{"vantrello://reveal?path=/home/me/Some%20Folder"});
}

// Nautilus keeps one action per item name: the selected files' entries and
// the background's must not share one, or the last made answers for both.
TEST_F(NautilusModuleTest, SelectedFilesAndTheBackgroundHaveTheirOwnItemNames)
{
    const QList<Item> files = fileItems({localFile("/home/me/a.pdf")});
    const QList<Item> background = backgroundItems(localFile("/home/me/Some Folder"));
    QSet<QString> names;
    for (const QList<Item> &items : {files, background}) {
        for (const Item &item : items) {
            char *name = nullptr;
            g_object_get(item.item, "name", &name, nullptr);
            EXPECT_FALSE(names.contains(QString::fromUtf8(name))) << name;
            names.insert(QString::fromUtf8(name));
            g_free(name);
        }
    }
    // With three entries for the files and one for the background, four different names are
    // expected.
    EXPECT_EQ(names.size(), files.size() + background.size());
    // value(0) gives an empty label for an empty list, so this check fails cleanly before files[0]
    // is used.
    ASSERT_EQ(labels(files).value(0), QStringLiteral("Show in Vantrello"));
    // Activated after the background's menu was made, the older item must still act on its own
    // file and not on the folder.
    nautilus_menu_item_activate(files[0].item);
    EXPECT_EQ(links(1), QList<QByteArray>{"vantrello://reveal?path=/home/me/a.pdf"});
}

TEST_F(NautilusModuleTest, ItemsThatAreNotLocalFilesAreLeftOut)
{
    const QList<Item> items = fileItems({fileInfo(g_file_new_for_uri("sftp://host/remote.txt")),
                                         localFile("/home/me/local.txt"),
                                         fileInfo(g_file_new_for_uri("trash:///gone.txt"))});
    ASSERT_EQ(labels(items), kAllTitles);
    // The shelf entry is used because its link holds every path that was kept; the show entry
    // would name only the first.
    nautilus_menu_item_activate(items[2].item);
    EXPECT_EQ(links(1), QList<QByteArray>{"vantrello://shelf?path=/home/me/local.txt"});
}

TEST_F(NautilusModuleTest, NothingToActOnOpensNothing)
{
    // No selection at all, only remote items, and a remote folder.
    QList<Item> items = fileItems({});
    ASSERT_EQ(labels(items), kAllTitles);
    // The first call added no file, so the provider sees just the remote one here.
    items += fileItems({fileInfo(g_file_new_for_uri("sftp://host/remote.txt"))});
    items += backgroundItems(fileInfo(g_file_new_for_uri("sftp://host/folder/")));
    for (const Item &item : items)
        nautilus_menu_item_activate(item.item);
    // A later link shows the handler ran and nothing came before it.
    const QList<Item> probe = backgroundItems(localFile("/probe"));
    nautilus_menu_item_activate(probe[0].item);
    // The whole list is compared, so a link from any of the items activated before would make it
    // differ.
    EXPECT_EQ(links(1), QList<QByteArray>{"vantrello://reveal?path=/probe"});
}

TEST_F(NautilusModuleTest, ThousandsOfSelectedFiles)
{
    QList<NautilusFileInfo *> files;
    for (int i = 0; i < 2000; ++i)
        files.append(localFile("/p/" + QByteArray::number(i)));
    const QList<Item> items = fileItems(files);
    ASSERT_EQ(labels(items), kAllTitles);
    nautilus_menu_item_activate(items[1].item);
    const QList<QByteArray> got = links(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].count("path=/p/"), 2000);
    // The last path closes the link, which shows that the list was neither cut short nor reordered
    // at its end.
    EXPECT_TRUE(got[0].endsWith("path=/p/1999"));
}

TEST_F(NautilusModuleTest, ALinkTooLongForACommandLineIsDroppedQuietly)
{
    // Twenty thousand long paths make a link far beyond what one program
    // argument may hold; starting the handler fails, and the file manager
    // goes on as before.
    QList<NautilusFileInfo *> files;
    // The folder alone is 62 bytes, so 20000 paths come to more than 1.2 million bytes, while
    // Linux usually allows 128 KiB for one argument.
    const QByteArray folder = "/home/me/Pictures/Holidays 2026/Camera uploads from the phone/";
    for (int i = 0; i < 20000; ++i)
        files.append(localFile(folder + "IMG_" + QByteArray::number(i) + ".jpg"));
    const QList<Item> items = fileItems(files);
    ASSERT_EQ(labels(items), kAllTitles);
    // The shelf link carries all the paths and cannot be passed on. The show link after it has
    // only the first path, and it must be the only one recorded.
    nautilus_menu_item_activate(items[2].item);
    nautilus_menu_item_activate(items[0].item);
    // The slash is exempt from encoding, as in the links themselves, and the spaces in the
    // folder's name become %20.
    EXPECT_EQ(links(1), QList<QByteArray>{"vantrello://reveal?path=" + QUrl::toPercentEncoding(folder, "/") + "IMG_0.jpg"});
}

TEST_F(NautilusModuleTest, TheServiceMenuHelperOpensTheSameLinks)
{
    // What KDE's file manager runs: the entry's id and the selected files.
    const QList<std::pair<QStringList, QByteArray>> cases = {
        {{"show", "/home/me/a b.pdf", "/home/me/c.txt"}, "vantrello://reveal?path=/home/me/a%20b.pdf"},
        {{"shelf", "/home/me/a b.pdf", "/home/me/c.txt"},
         "vantrello://shelf?path=/home/me/a%20b.pdf&path=/home/me/c.txt"},
    };
    // The record is not cleared between the runs, so the number of links to wait for grows by one
    // with each.
    int expected = 0;
    for (const auto &[arguments, link] : cases) {
        EXPECT_EQ(QProcess::execute(QStringLiteral(VANTRELLO_FINDER_OPEN), arguments), 0);
        // The helper's exit does not mean that the handler has written yet, so the link is waited
        // for separately. That also keeps the last line the one of the current case.
        const QList<QByteArray> got = links(++expected);
        ASSERT_EQ(got.size(), expected);
        EXPECT_EQ(got.last(), link);
    }
    // No files, or an unknown entry: nothing is opened.
    EXPECT_EQ(QProcess::execute(QStringLiteral(VANTRELLO_FINDER_OPEN), {QStringLiteral("copytext")}), 0);
    // An unknown entry is reported with exit code 2, while a known entry without files counts as
    // success.
    EXPECT_EQ(QProcess::execute(QStringLiteral(VANTRELLO_FINDER_OPEN), {QStringLiteral("delete"), "/x"}), 2);
    // A link they opened would have been handed over before this one.
    const auto &[arguments, link] = cases.first();
    EXPECT_EQ(QProcess::execute(QStringLiteral(VANTRELLO_FINDER_OPEN), arguments), 0);
    const QList<QByteArray> got = links(expected + 1);
    // After the two cases and this repeat of the first, the record must hold exactly three links.
    ASSERT_EQ(got.size(), expected + 1);
    EXPECT_EQ(got.last(), link);
}

} // namespace
