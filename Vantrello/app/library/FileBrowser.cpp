/*
 * Lays out a page for a set of files: a header above a stack that holds the file view and an empty
 * state. The constructor builds both pages of the stack once; setItems, which it calls last,
 * passes the files to the header and the view and picks the page. Signals of the store decide
 * separately whether the empty state's description shows. The stack's index is the one record of
 * which page is up: setItems writes it and showsEmptyState reads it.
 */
#include "Vantrello/app/library/FileBrowser.h"

#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/shell/PageHeader.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Walks the whole list on each call and gives 0 for an empty one.
qint64 totalSize(const QList<FileItem> &items)
{
    qint64 total = 0;
    for (const FileItem &item : items)
        total += item.size();
    return total;
}

// Takes over `description`, which becomes a child of the new page, while the caller keeps its
// pointer to show or hide it later. The equal stretches above and below keep the content in the
// middle.
QWidget *emptyState(QLabel *description, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto *icon = new QLabel(page);
    icon->setPixmap(symbolIcon(QStringLiteral("tray")).pixmap(48, 48));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Nothing here yet"), page);
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    description->setParent(page);
    layout->addWidget(description, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

FileBrowser::FileBrowser(LibraryStore &store, AppState &app, const QString &title,
                         const std::optional<QString> &subtitle, const QList<FileItem> &items,
                         const std::optional<Action> &action, QWidget *parent)
    : QWidget(parent)
{
    QPushButton *button = nullptr;
    if (action) {
        button = new QPushButton(symbolIcon(QStringLiteral("character.cursor.ibeam")), action->text);
        button->setObjectName(QStringLiteral("pageAction"));
        // Copies the function, because `action` is a reference that may be gone by the time of a
        // click. An empty std::function would throw when called, so an action needs its `run`.
        connect(button, &QPushButton::clicked, this, [run = action->run] { run(); });
    }
    m_header = new PageHeader(title, subtitle, items.size(), totalSize(items), button, this);
    auto *divider = dividerLine(this);
    m_collection = new FileCollectionView(store, app, this);
    m_stack = new QStackedWidget(this);
    // The order fixes the indexes that setItems and showsEmptyState use: 0 for the files, 1 for
    // the empty state.
    m_stack->addWidget(m_collection);
    // The promise that files will appear holds only until the scan is done.
    m_emptyDescription = plainLabel(QStringLiteral("Files will appear as soon as the scan finds them."), this,
                                    QStringLiteral("emptyDescription"));
    setTextTone(m_emptyDescription, TextTone::secondary);
    m_stack->addWidget(emptyState(m_emptyDescription, this));
    // Either condition is enough to show the text, so a change of either has to run this again,
    // hence the two connections.
    const auto showScanState = [this, &store] {
        m_emptyDescription->setVisible(store.isScanning() || !store.lastScan());
    };
    connect(&store, &LibraryStore::isScanningChanged, this, showScanState);
    connect(&store, &LibraryStore::lastScanChanged, this, showScanState);
    showScanState();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(divider);
    layout->addWidget(m_stack, 1);
    // Comes last because it needs the header, the view and the stack. The header has these counts
    // already; the view and the choice of page still wait for them.
    setItems(items);
}

void FileBrowser::setItems(const QList<FileItem> &items)
{
    m_header->setCounts(items.size(), totalSize(items));
    m_collection->setItems(items);
    // Goes by the list given, not by the view, which may still be sorting a long list in the
    // background.
    m_stack->setCurrentIndex(items.isEmpty() ? 1 : 0);
}

bool FileBrowser::showsEmptyState() const
{
    return m_stack->currentIndex() == 1;
}
