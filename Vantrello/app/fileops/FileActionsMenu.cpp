/*
 * Builds the context menu for a list of files and carries out what the user picks. The constructor
 * notes each path's identity, then adds the actions and submenus, so titles, offered quick actions
 * and tag marks are fixed at that moment. When an action fires, presentFiles() compares identities
 * again and drops files that vanished or were replaced; moveToTrash() makes the same test through
 * a callback. Copy Path, Copy Text, Quick Look, Get Info and the tag actions take the stored paths
 * unchecked. Quick actions go on to runQuickAction(), which works in the background.
 */
#include "Vantrello/app/fileops/FileActionsMenu.h"

#include "Vantrello/app/desktop/ShelfController.h"
#include "Vantrello/app/fileops/MenuText.h"
#include "Vantrello/app/fileops/QuickActionRun.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/fileops/QuickActions.h"
#include "Vantrello/platform/Clipboard.h"
#include "Vantrello/platform/EmailShare.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/FinderOrder.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Picks a title by number: with "Compress", "Compress " and " Items", a count of 3 gives "Compress
// 3 Items", while 0 and 1 both give plain "Compress".
QString counted(const QString &one, const QString &before, const QString &after, qsizetype count)
{
    return count < 2 ? one : before + QString::number(count) + after;
}

// The order in which the quick actions take the files: by name as the file
// manager sorts names; equal names keep their order.
QStringList quickActionOrder(QStringList paths)
{
    // The sort must be stable: files of the same name from different folders compare equal and
    // would otherwise come out in an arbitrary order.
    std::stable_sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        return finderCompare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return paths;
}

} // namespace

FileActionsMenu::FileActionsMenu(const QStringList &paths, LibraryStore &store, AppState &app, QWidget *owner)
    : QMenu(nullptr)
    , m_paths(paths)
    , m_store(store)
    , m_app(app)
{
    // With no parent to free it, the menu depends on this attribute; the owner's destruction below
    // ends in the same close and so in the same deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    if (owner)
        connect(owner, &QObject::destroyed, this, &QMenu::close);
    // Must run before any action can fire, since presentFiles() and moveToTrash() measure against
    // this record. A path without an identity now is stored as an empty optional and is refused
    // later, even if a file appears there meanwhile.
    for (const QString &path : paths)
        m_identities.insert(path, identityOf(path));

    const qsizetype n = paths.size();
    addAction(QStringLiteral("Open"), this, [this] {
        for (const QString &path : presentFiles())
            openWithDesktop(path);
    });
    addAction(QStringLiteral("Show in %1").arg(fileManagerName()), this, [this] {
        if (const QStringList files = presentFiles(); !files.isEmpty())
            showInFinder(files);
    });
    // Only the first path is previewed; an empty list passes nullopt.
    addAction(QStringLiteral("Quick Look"), this, [this] {
        m_app.setQuickLookURL(m_paths.isEmpty() ? std::nullopt : std::optional<QString>(m_paths.first()));
    });
    addAction(QStringLiteral("Get Info"), this, [this] {
        m_app.setSelection(QSet<QString>(m_paths.cbegin(), m_paths.cend()));
        m_app.setShowInspector(true);
    });
    addSeparator();
    addAction(counted(QStringLiteral("Add to Shelf"), QStringLiteral("Add "), QStringLiteral(" to Shelf"), n), this,
              [this] { addToShelf(presentFiles()); });
    addShareMenu();
    addQuickActionsMenu();
    addTagsMenu();
    // A file needs to pass two tests to be renamed: it is still the same file, and the library
    // holds an item for it. Others are left out without a message, so the list handed over may be
    // empty.
    addAction(counted(QStringLiteral("Rename\u2026"), QStringLiteral("Rename "), QStringLiteral(" Files\u2026"), n),
              this, [this] {
                  QList<FileItem> items;
                  for (const QString &path : presentFiles()) {
                      if (const std::optional<FileItem> item = m_store.item(path))
                          items.append(*item);
                  }
                  m_app.setRenameItems(items);
              });
    addSeparator();
    addAction(counted(QStringLiteral("Copy Text"), QStringLiteral("Copy Text from "), QStringLiteral(" Files"), n),
              this, [this] { m_store.copyText(m_paths); });
    addAction(counted(QStringLiteral("Copy File"), QStringLiteral("Copy "), QStringLiteral(" Files"), n), this,
              [this] { m_store.copyFiles(presentFiles()); });
    addAction(QStringLiteral("Copy Path"), this,
              [this] { copyTextToClipboard(m_paths.join(QLatin1Char('\n'))); });
    addSeparator();
    addAction(QStringLiteral("Move to Trash"), this, &FileActionsMenu::moveToTrash);
}

// The QPointer turns null by itself once the closed menu is deleted, so a caller may keep it and
// test it later.
QPointer<FileActionsMenu> FileActionsMenu::popupFor(const QStringList &paths, LibraryStore &store, AppState &app,
                                                    QWidget *owner, const QPoint &globalPos)
{
    auto *menu = new FileActionsMenu(paths, store, app, owner);
    menu->popup(globalPos);
    return menu;
}

const QList<int> &FileActionsMenu::resizeSizes()
{
    // Static, so the returned reference stays valid for callers that keep it.
    static const QList<int> sizes{3840, 2048, 1280, 800};
    return sizes;
}

const QStringList &FileActionsMenu::standardTags()
{
    static const QStringList tags{QStringLiteral("Red"),  QStringLiteral("Orange"), QStringLiteral("Yellow"),
                                  QStringLiteral("Green"), QStringLiteral("Blue"),  QStringLiteral("Purple"),
                                  QStringLiteral("Gray")};
    return tags;
}

void FileActionsMenu::showInFinder(const QStringList &paths)
{
    showItemsInFileManager(paths);
}

void FileActionsMenu::addToShelf(const QStringList &paths)
{
    // The files go in first, so a shelf that has to be opened already holds them.
    ShelfStore::shared().add(paths);
    ShelfController &shelf = ShelfController::shared();
    if (!shelf.panel() || !shelf.panel()->isVisible())
        shelf.show();
}

// Keeps the order of m_paths. A path passes only if it had an identity when the menu was built,
// has one now, and the two are the same file; a new file under the old name therefore fails.
QStringList FileActionsMenu::presentFiles() const
{
    QStringList present;
    for (const QString &path : m_paths) {
        const std::optional<FileIdentity> &found = m_identities.value(path);
        const std::optional<FileIdentity> now = identityOf(path);
        if (found && now && found->sameFile(*now))
            present.append(path);
    }
    return present;
}

void FileActionsMenu::addShareMenu()
{
    QMenu *share = addMenu(symbolIcon(QStringLiteral("square.and.arrow.up")), QStringLiteral("Share"));
    QAction *email = share->addAction(QStringLiteral("Email\u2026"), this, [this] {
        if (const QStringList files = presentFiles(); !files.isEmpty())
            emailFiles(files);
    });
    // Enabled is decided once, from the paths given; whether the files still exist is asked on the
    // click, and nothing is sent if none do.
    email->setEnabled(canEmailFiles() && !m_paths.isEmpty());
}

void FileActionsMenu::addQuickActionsMenu()
{
    const qsizetype n = m_paths.size();
    // One fitting file is enough to offer an action for the whole list: a photo beside a text file
    // still brings up the convert, resize and PDF entries.
    const bool images = std::any_of(m_paths.cbegin(), m_paths.cend(), &QuickActions::isConvertibleImage);
    const bool combinable = images || std::any_of(m_paths.cbegin(), m_paths.cend(), [](const QString &path) {
        return QFileInfo(path).suffix().toLower() == QLatin1String("pdf");
    });
    // Each entry below copies the run helper, because it is a local that is gone when this
    // function returns. On a click it settles the file list at once and gives the work its own
    // copy, so the background part never reaches into a menu that may already be deleted.
    QMenu *quick = addMenu(QStringLiteral("Quick Actions"));
    // The work takes the files in name order; only those still present.
    const auto run = [this](std::function<QuickActions::Result(const QStringList &)> action) {
        const QStringList files = quickActionOrder(presentFiles());
        runQuickAction(m_store, m_app, [action = std::move(action), files] { return action(files); });
    };
    if (images) {
        quick->addAction(QStringLiteral("Convert to JPEG"), this,
                         [run] { run([](const QStringList &files) { return QuickActions::convert(files, false); }); });
        quick->addAction(QStringLiteral("Convert to PNG"), this,
                         [run] { run([](const QStringList &files) { return QuickActions::convert(files, true); }); });
        QMenu *resize = quick->addMenu(QStringLiteral("Resize"));
        for (int size : resizeSizes()) {
            // The size is captured by value, since the loop variable changes with every entry.
            resize->addAction(QStringLiteral("Longest side %1 px").arg(size), this, [run, size] {
                run([size](const QStringList &files) { return QuickActions::resize(files, size); });
            });
        }
    }
    if (combinable) {
        quick->addAction(n < 2 ? QStringLiteral("Make PDF") : QStringLiteral("Combine into One PDF"), this,
                         [run] { run(&QuickActions::combineIntoPDF); });
    }
    quick->addAction(counted(QStringLiteral("Compress"), QStringLiteral("Compress "), QStringLiteral(" Items"), n),
                     this, [run] { run(&QuickActions::zip); });
}

void FileActionsMenu::addTagsMenu()
{
    // The union over all files: a tag gets its check mark as soon as one file carries it, not only
    // when all do. Paths the library has no item for add nothing.
    QSet<QString> carried;
    for (const QString &path : m_paths) {
        if (const std::optional<FileItem> item = m_store.item(path)) {
            for (const QString &tag : item->tags())
                carried.insert(tag);
        }
    }
    QMenu *tags = addMenu(QStringLiteral("Tags"));
    // The doubled "&" is for the title only; the toggle gets the raw name, or a tag such as "R&D"
    // would not match itself. Capturing the set by reference is fine because the helper is called
    // only within this function, while the click handler copies the name.
    const auto addTag = [this, tags, &carried](const QString &name) {
        QAction *action = tags->addAction(menuText(name), this, [this, name] { m_store.toggleTag(name, m_paths); });
        if (carried.contains(name))
            action->setIcon(symbolIcon(QStringLiteral("checkmark")));
    };
    for (const QString &name : standardTags())
        addTag(name);
    QStringList own;
    // Tags outside the standard list get their own section. A QSet has no dependable order, hence
    // the sort before they are added.
    for (const QString &name : carried) {
        if (!standardTags().contains(name))
            own.append(name);
    }
    if (!own.isEmpty()) {
        // Plain code-point order, not the locale's.
        std::sort(own.begin(), own.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
        tags->addSeparator();
        for (const QString &name : own)
            addTag(name);
    }
    tags->addSeparator();
    tags->addAction(QStringLiteral("Remove All Tags"), this, [this] { m_store.clearTags(m_paths); })
        ->setEnabled(!carried.isEmpty());
}

// The check is passed along as a callback and made per path: an empty string lets the file go,
// other text is the reason it stays. The callback owns a copy of the identities, so it does not
// need the menu to be alive.
void FileActionsMenu::moveToTrash()
{
    // A file that went away or was replaced since the menu was built is not
    // what the user chose to trash: it stays, and counts as not moved.
    m_store.moveToTrash(m_paths, [identities = m_identities](const QString &path) {
        const std::optional<FileIdentity> &found = identities.value(path);
        const std::optional<FileIdentity> now = identityOf(path);
        return found && now && found->sameFile(*now) ? QString() : QStringLiteral("It was replaced or is gone.");
    });
}
