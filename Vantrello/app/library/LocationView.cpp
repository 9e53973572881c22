/*
 * Shows one folder under a library root as breadcrumbs, a counts line, cards for its subfolders
 * and a list of its files, all worked out from the paths of the items in the store rather than by
 * reading the disk. A new path, the subfolder option or a finished scan leads to reload(), which
 * builds a listing in the background and hands it to apply(), where the shared folder and file
 * lists are replaced and each section is redrawn from them. A counter marks the newest request so
 * that older results are dropped. Nothing loads until the page is first shown, because the current
 * path stays empty until then.
 */
#include "Vantrello/app/library/LocationView.h"

#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/library/FolderChip.h"
#include "Vantrello/app/library/FolderChipFlow.h"
#include "Vantrello/app/library/FolderNames.h"
#include "Vantrello/app/library/ProblemBanner.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PaletteFollow.h"
#include "Vantrello/app/shell/Shortcuts.h"
#include "Vantrello/app/shell/TabChain.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/FinderOrder.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Running totals for one direct subfolder; files at any depth below it add to them.
struct Aggregate
{
    qint64 count = 0;
    qint64 size = 0;
    QDateTime latest;
};

QString standardized(const QString &path)
{
    // Works on the text alone: "/a//b/../c/" becomes "/a/c", and links are not resolved. Paths are
    // compared as strings throughout, so both sides must have this form.
    return QDir::cleanPath(path);
}

} // namespace

// Splits the items below the path into direct files and direct subfolders. For "/a", the item
// "/a/x.txt" is listed as a file, while "/a/b/c/y.txt" only adds to the totals of "b", or is
// listed as well when deep is set. Subfolders are known only through the items in them, so one
// without items does not appear. It uses nothing but its arguments, which lets reload() run it in
// the background.
FolderListing loadFolder(const QString &path, const QList<FileItem> &items, bool deep)
{
    // The closing slash keeps siblings out: "/ab/z" does not start with "/a/". The root "/"
    // already ends in one and must not get a second.
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    FolderListing listing;
    QHash<QString, Aggregate> aggregates;
    for (const FileItem &item : items) {
        const QString itemPath = standardized(item.path());
        if (!itemPath.startsWith(prefix))
            continue;
        // A view into itemPath, valid only within this pass of the loop; the hash key below is
        // therefore made as a string of its own.
        const QStringView rest = QStringView(itemPath).mid(prefix.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            listing.files.append(item);
            continue;
        }
        // The first file of a subfolder creates its entry with zero totals and an invalid date,
        // which is why the date check below accepts an invalid latest.
        Aggregate &aggregate = aggregates[rest.left(slash).toString()];
        ++aggregate.count;
        aggregate.size += item.size();
        if (!aggregate.latest.isValid() || item.modified() >= aggregate.latest)
            aggregate.latest = item.modified();
        if (deep)
            listing.files.append(item);
    }
    for (auto it = aggregates.constBegin(); it != aggregates.constEnd(); ++it)
        listing.folders.append(FolderInfo{prefix + it.key(), it->count, it->size, it->latest});
    // The hash gives its keys in no useful order, so the cards need this sort.
    sortFoldersByName(listing.folders);
    return listing;
}

void sortFoldersByName(QList<FolderInfo> &folders)
{
    // Stable, so folders whose names compare as equal keep the order they came in.
    std::stable_sort(folders.begin(), folders.end(), [](const FolderInfo &a, const FolderInfo &b) {
        return finderCompare(QFileInfo(a.path).fileName(), QFileInfo(b.path).fileName()) < 0;
    });
}

// The root is cleaned like every later path, so that comparing it with m_path can tell when the
// page is at the top. The sections must be built before the update calls at the end, which use
// their widgets. A scan that finishes before the first show has no effect, since reload() returns
// while m_path is empty.
LocationView::LocationView(const QString &rootPath, LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent), m_store(store), m_app(app), m_rootPath(standardized(rootPath))
{
    setObjectName(QStringLiteral("folderBrowser"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addLayout(makeHeader());
    m_bannerSlot = new QVBoxLayout;
    m_bannerSlot->setContentsMargins(20, 0, 20, 12);
    page->addLayout(m_bannerSlot);
    page->addWidget(makeFolderBox());
    page->addWidget(dividerLine(this));
    page->addWidget(makeFileArea(), 1);

    connect(&store, &LibraryStore::lastScanChanged, this, &LocationView::reload);
    connect(&store, &LibraryStore::problemsChanged, this, &LocationView::updateBanner);
    updateHeader();
    updateBanner();
    updateFolderRow();
    updateFileArea();
}

QLayout *LocationView::makeHeader()
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 20, 14);
    header->setSpacing(10);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAutoRaise(true);
    m_back->setIcon(symbolIcon(QStringLiteral("chevron.left")));
    // The tooltip names the first key only, though all of them work; backKeys() must not be empty.
    m_back->setToolTip(QStringLiteral("Back (%1)").arg(keyText(backKeys().constFirst())));
    addButtonShortcuts(m_back, backKeys());
    connect(m_back, &QToolButton::clicked, this, &LocationView::goBack);
    header->addWidget(m_back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_crumbs = new QHBoxLayout;
    m_crumbs->setSpacing(4);
    titles->addLayout(m_crumbs);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("countsLine"));
    m_counts->setTextFormat(Qt::PlainText);
    setTextTone(m_counts, TextTone::secondary);
    titles->addWidget(m_counts);
    header->addLayout(titles);
    header->addStretch();
    m_deep = new QCheckBox(QStringLiteral("Include subfolders"), this);
    connect(m_deep, &QCheckBox::toggled, this, &LocationView::setIncludeSubfolders);
    header->addWidget(m_deep);
    auto *open = new QPushButton(symbolIcon(QStringLiteral("folder")),
                                 QStringLiteral("Open in %1").arg(fileManagerName()), this);
    m_openInFiles = open;
    connect(open, &QPushButton::clicked, this, [this] {
        // The path is empty until the page has been shown once.
        if (!m_path.isEmpty())
            openWithDesktop(m_path);
    });
    header->addWidget(open);
    return header;
}

QWidget *LocationView::makeFolderBox()
{
    // The subfolders in rows that wrap; with every card open the rows
    // scroll within a part of the page, so the files keep their room.
    m_folderBox = new QWidget(this);
    auto *folderBoxLayout = new QVBoxLayout(m_folderBox);
    folderBoxLayout->setContentsMargins(0, 0, 0, 10);
    m_folderRow = new QScrollArea(m_folderBox);
    m_folderRow->setObjectName(QStringLiteral("folderRow"));
    m_folderRow->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the width of the area, so the cards wrap instead of running off
    // sideways.
    m_folderRow->setWidgetResizable(true);
    m_folderRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_folderRow->viewport()->setAutoFillBackground(false);
    folderBoxLayout->addWidget(m_folderRow);
    return m_folderBox;
}

QWidget *LocationView::makeFileArea()
{
    m_fileArea = new QStackedWidget(this);
    auto *progress = new QProgressBar(m_fileArea);
    // An empty range makes the bar a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    auto *progressBox = new QWidget(m_fileArea);
    auto *progressLayout = new QVBoxLayout(progressBox);
    progressLayout->addWidget(progress, 0, Qt::AlignCenter);
    // Added first, so it is page 0 of the stack; updateFileArea() selects it by that index.
    m_fileArea->addWidget(progressBox);
    m_collection = new FileCollectionView(m_store, m_app, m_fileArea);
    m_fileArea->addWidget(m_collection);
    m_empty = new EmptyStateView(QString(), QStringLiteral("folder"), QString(), m_fileArea);
    m_fileArea->addWidget(m_empty);
    return m_fileArea;
}

// The width decides how the cards wrap and the height limits the open row, so both need a new fit.
void LocationView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitFolderRow();
}

// Sets the height of the card row. Cut short, it gets just what its cards need; opened, it gets
// that up to a limit, beyond which it scrolls. Without a card flow, as during early resizes or
// with the row hidden, there is nothing to fit.
void LocationView::fitFolderRow()
{
    if (!m_chipFlow)
        return;
    // Cut to three rows, the cards always fit: no scroll bar narrows them.
    m_folderRow->setVerticalScrollBarPolicy(m_chipFlow->expanded() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int wanted = m_chipFlow->heightForWidth(m_folderRow->width());
    if (!m_chipFlow->expanded()) {
        m_folderRow->setFixedHeight(wanted);
        return;
    }
    // The limit is two fifths of the page but never less than the collapsed rows, so opening the
    // row cannot shrink it. On a page 700 high it is 280; at 400 it would be 160, and collapsed
    // rows of 200 raise it to 200.
    const int most = std::max(m_chipFlow->heightOfRows(FolderChipFlow::collapsedRows), height() * 2 / 5);
    m_folderRow->setFixedHeight(std::min(wanted, most));
}

void LocationView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show loads the root; later ones keep the folder the user was in.
    if (m_path.isEmpty())
        setPath(m_rootPath);
}

// "/a/b/" and "/a/b" count as the same folder and start no new load. The crumbs change at once,
// while the counts, cards and files follow when apply() runs.
void LocationView::setPath(const QString &path)
{
    const QString clean = standardized(path);
    if (clean == m_path)
        return;
    m_path = clean;
    updateHeader();
    reload();
}

void LocationView::setIncludeSubfolders(bool deep)
{
    if (deep == m_includeSubfolders)
        return;
    m_includeSubfolders = deep;
    // Keeps the box in step when the call comes from code. The toggled signal this sends calls
    // back into this method, which returns at the check above because the member is already set.
    m_deep->setChecked(deep);
    reload();
}

void LocationView::goBack()
{
    if (m_path.isEmpty() || m_path == m_rootPath)
        return;
    // The parent is taken from the path text: "/a/b" gives "/a". The check above stops at the
    // root, even though it has a parent on disk.
    setPath(QFileInfo(m_path).path());
}

// With the root "/home/a" and the path "/home/a/b/c", this gives the root, "b" for "/home/a/b" and
// "c" for "/home/a/b/c". An empty path or one outside the root gives the root alone.
QList<LocationView::Crumb> LocationView::breadcrumb() const
{
    QList<Crumb> crumbs{{folderDisplayName(m_rootPath), m_rootPath}};
    const QString rootPrefix = m_rootPath.endsWith(QLatin1Char('/')) ? m_rootPath : m_rootPath + QLatin1Char('/');
    if (m_path.size() > m_rootPath.size() && m_path.startsWith(rootPrefix)) {
        // A root of "/" becomes empty here, so the first step reads "/b" and not "//b".
        QString running = m_rootPath.endsWith(QLatin1Char('/')) ? m_rootPath.chopped(1) : m_rootPath;
        const QStringList pieces = m_path.mid(rootPrefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString &piece : pieces) {
            running += QLatin1Char('/') + piece;
            crumbs.append({piece, running});
        }
    }
    return crumbs;
}

QString LocationView::countsLine() const
{
    // Sums the listed files only. One subfolder holding five files beside two direct files of 1000
    // bytes counts as one folder, two files and 2000 bytes, unless subfolders are included.
    qint64 total = 0;
    for (const FileItem &file : m_files)
        total += file.size();
    return formatCountOf(m_folders.size(), QStringLiteral("folder"), CountGrouping::plain) + QStringLiteral(" · ")
        + formatCountOf(m_files.size(), QStringLiteral("file")) + QStringLiteral(" · ") + formatByteCount(total);
}

void LocationView::reload()
{
    if (m_path.isEmpty())
        return;
    // Two quick calls get keys 1 and 2; if the first finishes last, its key no longer matches and
    // its listing is dropped.
    const quint64 key = ++m_loadKey;
    // The items are a shared copy: the listing never sees a later snapshot.
    runInBackground(
        TaskPriority::UserInitiated, this,
        [path = m_path, items = m_store.snapshot().items(), deep = m_includeSubfolders] {
            return loadFolder(path, items, deep);
        },
        [this, key](FolderListing listing) {
            if (key == m_loadKey)
                apply(listing);
        });
}

// The lists and m_loaded must be set before the update calls, which read them. The signal goes out
// last, when the page already shows the new listing.
void LocationView::apply(const FolderListing &listing)
{
    m_folders = listing.folders;
    m_files = listing.files;
    m_loaded = true;
    m_collection->setItems(m_files);
    updateHeader();
    updateFolderRow();
    updateFileArea();
    Q_EMIT listingShown();
}

void LocationView::updateHeader()
{
    m_back->setEnabled(!m_path.isEmpty() && m_path != m_rootPath);
    m_counts->setText(countsLine());
    const QList<Crumb> crumbs = breadcrumb();
    // A rescan of the same folder changes the counts but not the crumbs, so their buttons are
    // kept.
    if (crumbs == m_shownCrumbs)
        return;
    m_shownCrumbs = crumbs;
    while (QLayoutItem *item = m_crumbs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QList<QWidget *> stops;
    for (qsizetype i = 0; i < crumbs.size(); ++i) {
        if (i > 0) {
            auto *chevron = new QLabel(this);
            followPalette(chevron, [chevron] {
                chevron->setPixmap(
                    symbolIcon(QStringLiteral("chevron.right"), secondaryText(chevron->palette())).pixmap(10, 10));
            });
            m_crumbs->addWidget(chevron);
        }
        auto *crumb = new QToolButton(this);
        crumb->setObjectName(QStringLiteral("crumb"));
        crumb->setAutoRaise(true);
        // A single "&" in button text marks a shortcut letter; doubled, "R&D" shows as written.
        crumb->setText(QString(crumbs[i].name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        const bool last = i == crumbs.size() - 1;
        QFont font = crumb->font();
        font.setPointSizeF(font.pointSizeF() * 1.35);
        font.setBold(last);
        crumb->setFont(font);
        if (!last)
            setTextTone(crumb, TextTone::secondary);
        connect(crumb, &QToolButton::clicked, this, [this, path = crumbs[i].path] { setPath(path); });
        m_crumbs->addWidget(crumb);
        stops.append(crumb);
    }
    // Made again at each step, the crumbs go back beside the Back button.
    placeTabStopsAfter(m_back, stops);
}

// Looks up the problem of the root, whichever subfolder is open. The pointer is cleared right
// after the delete because the method may return without a new banner, and the next call deletes
// it again.
void LocationView::updateBanner()
{
    delete m_banner;
    m_banner = nullptr;
    const auto problem = m_store.problems().constFind(m_rootPath);
    if (problem == m_store.problems().constEnd())
        return;
    m_banner = new ProblemBanner(*problem, m_rootPath, m_store, this);
    m_bannerSlot->addWidget(m_banner);
}

void LocationView::updateFolderRow()
{
    delete m_folderRow->takeWidget();
    m_chipFlow = nullptr;
    // With subfolders included, their files are already in the list below, so the cards are left
    // out.
    m_folderBox->setVisible(!m_folders.isEmpty() && !m_includeSubfolders);
    // Asks for the flag just set. isVisible() would also be false while the page itself is not yet
    // shown, and the cards would then be skipped.
    if (m_folderBox->isHidden())
        return;
    // Opening a folder rebuilds this row: the page is reached through a
    // guard, never through the card.
    const FolderChip::Opener open = [page = QPointer<LocationView>(this)](const QString &path) {
        if (page)
            page->setPath(path);
    };
    QList<FolderChip *> chips;
    for (const FolderInfo &folder : std::as_const(m_folders))
        chips.append(new FolderChip(folder, this, open));
    m_chipFlow = new FolderChipFlow(chips);
    m_folderRow->setWidget(m_chipFlow);
    m_chipFlow->setAutoFillBackground(false); // the page shows through, in any palette
    connect(m_chipFlow, &FolderChipFlow::expandedChanged, this, &LocationView::fitFolderRow);
    // Tab goes through the cards in reading order, after the header and
    // before the files (the cards are made after the file area).
    QWidget *previous = m_openInFiles;
    for (FolderChip *chip : std::as_const(chips)) {
        setTabOrder(previous, chip);
        previous = chip;
    }
    setTabOrder(previous, m_chipFlow->showAllButton());
    setTabOrder(m_chipFlow->showAllButton(), m_collection);
    fitFolderRow();
}

// Picks the busy page, the files or a message. The busy page shows only before the first listing;
// later loads leave the old content up until apply() replaces it. An empty file list has two
// messages, since a folder may still hold subfolders to open.
void LocationView::updateFileArea()
{
    if (!m_loaded) {
        m_fileArea->setCurrentIndex(0);
    } else if (!m_files.isEmpty()) {
        m_fileArea->setCurrentWidget(m_collection);
    } else {
        if (m_folders.isEmpty())
            m_empty->setContent(QStringLiteral("This folder is empty"), QStringLiteral("folder"), QString());
        else
            m_empty->setContent(QStringLiteral("No files directly in this folder"), QStringLiteral("folder"),
                                QStringLiteral("Open a folder above, or turn on “Include subfolders”."));
        m_fileArea->setCurrentWidget(m_empty);
    }
}
