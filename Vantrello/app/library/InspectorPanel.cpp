/*
 * Shows the selected files' details in one of three stacked pages: a hint for no file, a column
 * for one, a summary for several. refresh() turns the selected paths into items of the current
 * snapshot and picks the page; showOne() and showMany() build its content anew, and
 * replaceContent() swaps it in. For one file the loader supplies text and dimensions, and its
 * changed signal comes back queued to build the column again. What must outlive a rebuild is kept
 * in the loader and the panel's fields, not in the widgets.
 */
#include "Vantrello/app/library/InspectorPanel.h"

#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/library/FlowTags.h"
#include "Vantrello/app/library/InspectorLoader.h"
#include "Vantrello/app/library/MultiSelectionSummary.h"
#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/fileops/FileNames.h"
#include "Vantrello/library/RelativeDateFormatter.h"
#include "Vantrello/platform/Clipboard.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/search/TextExtractor.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kMaxLabels = 8;
constexpr int kTextLines = 18;

// Cuts the four characters of ".app", so "Notes.app" shows as "Notes"; other names keep their
// extension.
QString shownName(const FileItem &item)
{
    if (item.ext() == QLatin1String("app"))
        return item.name().left(item.name().size() - 4);
    return item.name();
}

void makeSecondary(QWidget *widget)
{
    setTextTone(widget, TextTone::secondary);
}

void makeBold(QWidget *widget, qreal scale = 1.0)
{
    scaleFont(widget, scale, true);
}

// A symbol and a bold text: the heading of a section.
QWidget *sectionLabel(const QString &symbol, const QString &text, QWidget *parent)
{
    return symbolHeading(symbol, text, 16, 1.0, parent);
}

// Only the web schemes are opened; the test is on the text as written.
bool isWebAddress(const QString &entry, QUrl *url)
{
    const QString scheme = entry.section(QLatin1Char(':'), 0, 0);
    // The comparison is case-sensitive, so an entry starting with "HTTP:" or with no colon at all
    // is shown as plain text.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    *url = QUrl(entry, QUrl::StrictMode);
    // Strict parsing makes a malformed address invalid instead of correcting it. The out parameter
    // has been written by then, so it counts only when the result is true.
    return url->isValid();
}

// Size, dimensions (once read), the dates, the folder and the tags, as
// labelled rows.
QLayout *makeDetails(const FileItem &item, const std::optional<QSizeF> &dimensions, QWidget *content)
{
    auto *details = new QGridLayout;
    details->setHorizontalSpacing(12);
    details->setVerticalSpacing(6);
    // Adds one row below those already there: the row number is read before either label is added,
    // so both land on the same row.
    auto addDetail = [&](const QString &label, const QString &value) {
        const int row = details->rowCount();
        QLabel *key = plainLabel(label, content);
        makeSecondary(key);
        details->addWidget(key, row, 0, Qt::AlignRight | Qt::AlignTop);
        QLabel *shown = plainLabel(value, content, QStringLiteral("detail:") + label);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setWordWrap(true);
        // Room for two lines: at a line spacing of 16 the limit is 34. A longer value, such as a
        // deep folder path, wraps and is cut there.
        shown->setMaximumHeight(shown->fontMetrics().lineSpacing() * 2 + 2);
        details->addWidget(shown, row, 1);
    };
    addDetail(QStringLiteral("Size"), formatByteCount(item.size()));
    // The dimensions are absent for files that are not images, and the row is then left out. The
    // casts drop fractions for display.
    if (dimensions)
        addDetail(QStringLiteral("Dimensions"),
                  QStringLiteral("%1 × %2").arg(qint64(dimensions->width())).arg(qint64(dimensions->height())));
    addDetail(QStringLiteral("Created"), formatDetailDate(item.created()));
    addDetail(QStringLiteral("Modified"), formatDetailDate(item.modified()));
    if (const std::optional<QDateTime> added = item.added())
        addDetail(QStringLiteral("Added"), formatDetailDate(*added));
    // The last-used date wins over the access date; with neither, there is no row.
    if (const std::optional<QDateTime> opened = item.lastUsed() ? item.lastUsed() : item.accessed())
        addDetail(QStringLiteral("Last opened"),
                  relativeDateFormatter().localizedString(*opened, QDateTime::currentDateTimeUtc()));
    addDetail(QStringLiteral("Folder"), abbreviateHome(QFileInfo(item.path()).path()));
    if (!item.tags().isEmpty())
        addDetail(QStringLiteral("Tags"), item.tags().join(QStringLiteral(", ")));
    // The value column takes the spare width, which keeps the labels narrow.
    details->setColumnStretch(1, 1);
    return details;
}

// One where-from entry: a web address as a link that opens it, anything
// else as selectable text.
QWidget *whereFromEntry(const QString &entry, int innerWidth, QWidget *content)
{
    QUrl url;
    if (!isWebAddress(entry, &url)) {
        QLabel *plain = plainLabel(entry, content, QStringLiteral("whereFromText"));
        plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
        plain->setWordWrap(true);
        return plain;
    }
    auto *link = new QToolButton(content);
    link->setObjectName(QStringLiteral("whereFromLink"));
    link->setAutoRaise(true);
    // The middle is cut so that both the host and the end of the address stay readable. At the
    // narrowest inner width, 238, the text gets 226; the tooltip keeps the whole entry.
    const QString shown = link->fontMetrics().elidedText(entry, Qt::ElideMiddle, innerWidth - 12);
    link->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&"))); // not a mnemonic
    link->setToolTip(entry);
    link->setStyleSheet(QStringLiteral("QToolButton { color: palette(link); }"));
    // The address is captured by value because the local one is gone by the time of a click.
    QObject::connect(link, &QToolButton::clicked, link, [url] { QDesktopServices::openUrl(url); });
    return link;
}

// "Downloaded from" the source, over the addresses the file came from.
QLayout *makeDownloadSource(const FileItem &item, int innerWidth, QWidget *content)
{
    auto *source = new QVBoxLayout;
    source->setSpacing(6);
    // Without a source name the heading reads "Downloaded from the web".
    source->addWidget(sectionLabel(QStringLiteral("arrow.down.circle"),
                                   QStringLiteral("Downloaded from ")
                                       + item.sourceName().value_or(QStringLiteral("the web")),
                                   content));
    for (const QString &entry : item.whereFrom())
        source->addWidget(whereFromEntry(entry, innerWidth, content));
    return source;
}

// The text is being read: a bar that runs without an end.
QWidget *textProgress(QWidget *content)
{
    auto *busy = new QProgressBar(content);
    busy->setObjectName(QStringLiteral("textProgress"));
    // Qt shows a moving busy bar when minimum and maximum are both 0.
    busy->setRange(0, 0);
    busy->setMaximumHeight(8);
    busy->setTextVisible(false);
    return busy;
}

QWidget *noTextLabel(QWidget *content)
{
    QLabel *none = plainLabel(QStringLiteral("No text found."), content, QStringLiteral("noText"));
    makeSecondary(none);
    return none;
}

// The text read, on a faint rounded backdrop, cut to a fixed number of lines.
QWidget *textBody(const QString &text, QWidget *content)
{
    QLabel *body = plainLabel(text, content, QStringLiteral("textInside"));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body->setContentsMargins(10, 10, 10, 10);
    // The extra 20 is the top and bottom margin of 10 each: at a line spacing of 16 the limit is
    // 18 * 16 + 20 = 308. Text past it is cut from view only; the copy button still takes all of
    // it.
    body->setMaximumHeight(body->fontMetrics().lineSpacing() * kTextLines + 20);
    body->setAutoFillBackground(true);
    body->setStyleSheet(QStringLiteral("QLabel { border-radius: 8px; background: rgba(128, 128, 128, 26); }"));
    return body;
}

} // namespace

InspectorPanel::InspectorPanel(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent), m_store(store), m_app(app), m_loader(new InspectorLoader(store.textIndex(), this))
{
    setObjectName(QStringLiteral("inspector"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    // The order of adding fixes the page numbers refresh() relies on: 0 is this hint, 1 the single
    // file, 2 the summary of several.
    m_stack->addWidget(new EmptyStateView(
        QStringLiteral("No Selection"), QStringLiteral("info.circle"),
        QStringLiteral("Select a file to see where it came from, its details and any text inside it."), m_stack));
    for (QScrollArea **area : {&m_oneArea, &m_manyArea}) {
        *area = new QScrollArea(m_stack);
        (*area)->setWidgetResizable(true);
        (*area)->setFrameShape(QFrame::NoFrame);
        (*area)->setFocusPolicy(Qt::NoFocus); // Tab goes through its controls, scrolling each into view
        (*area)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_stack->addWidget(*area);
    }

    connect(&app, &AppState::selectionChanged, this, &InspectorPanel::refresh);
    connect(&store, &LibraryStore::snapshotChanged, this, &InspectorPanel::refresh);
    // "Looks like" follows the index as it fills.
    connect(&store.textIndex(), &TextIndex::labelsChanged, this, [this] {
        // showOne() takes the first of m_items, which is empty when nothing is selected, so the
        // state is tested first.
        if (m_state == State::one)
            showOne();
    });
    // Queued: the copy button that tells the change is part of what is rebuilt.
    connect(
        m_loader, &InspectorLoader::changed, this,
        [this] {
            // Being queued, this call can arrive after the selection has moved on to none or many,
            // so the state is tested when it runs and not when the signal was sent.
            if (m_state == State::one)
                showOne();
        },
        Qt::QueuedConnection);
    // Comes after the connections: with one file already selected it starts a load, whose changed
    // signal is what builds the column.
    refresh();
}

// Runs on each change of the selection or the snapshot. The state follows the files found and not
// the paths selected: two selected paths of which one is no longer in the snapshot show the
// single-file page.
void InspectorPanel::refresh()
{
    const RecordIndex &index = m_store.snapshot().index();
    QList<FileItem> items;
    for (const QString &path : m_app.selection()) {
        if (const FileItem *found = index.find(path))
            items.append(*found);
    }
    const State state = items.isEmpty() ? State::none : items.size() == 1 ? State::one : State::many;
    if (state != m_state)
        m_manyCopied = false; // view state starts again when the column switches state
    m_state = state;
    m_items = items;
    switch (state) {
    case State::none:
        m_stack->setCurrentIndex(0);
        break;
    case State::one:
        // A load is needed for another file, or when coming back to this page from a different
        // one. For the same file on the same page, such as after a new snapshot, the column is
        // only rebuilt with the fresh item, and the loader keeps its text and copied mark. The
        // test reads the current page, so it must stay ahead of setCurrentIndex(1).
        if (m_loader->path() != items.first().path() || m_stack->currentIndex() != 1)
            m_loader->load(items.first()); // tells changed, which shows the file
        else
            showOne();
        m_stack->setCurrentIndex(1);
        break;
    case State::many:
        showMany();
        m_stack->setCurrentIndex(2);
        break;
    }
}

// Needs at least one item in m_items. It also reads the loader, so it is called again when the
// loader's values change.
void InspectorPanel::showOne()
{
    replaceContent(m_oneArea, buildOne(m_items.first()));
}

void InspectorPanel::showMany()
{
    replaceContent(m_manyArea, buildMany(m_items));
}

// Takes over `content`, which comes without a parent, and deletes what the area held before.
// Scroll position and focus are read first, since both are lost with the old content.
void InspectorPanel::replaceContent(QScrollArea *area, QWidget *content)
{
    const int scroll = area->verticalScrollBar() ? area->verticalScrollBar()->value() : 0;
    // A rebuild while a control inside has the keyboard's focus hands the
    // focus to the same control of the new content (found by its name).
    QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = focused && area->widget() && area->widget()->isAncestorOf(focused);
    const QString focusedName = hadFocus ? focused->objectName() : QString();
    // takeWidget() hands ownership back, so the old content must be deleted here; it is null the
    // first time, which delete accepts. From here on `focused` may dangle, which is why its name
    // was copied.
    delete area->takeWidget();
    area->setWidget(content);
    // The scroll bar limits the value to its range, so shorter content ends up at its bottom.
    area->verticalScrollBar()->setValue(scroll);
    if (!hadFocus)
        return;
    // Else the first control of the new content.
    QWidget *again = focusedName.isEmpty() ? nullptr : content->findChild<QWidget *>(focusedName);
    const QList<QWidget *> children = content->findChildren<QWidget *>();
    // Runs only if the name found nothing. The Open button, for one, has no object name, so a
    // rebuild while it has the focus moves the focus to the first child that Tab can reach.
    for (auto it = children.cbegin(); !again && it != children.cend(); ++it) {
        if ((*it)->focusPolicy() & Qt::TabFocus)
            again = *it;
    }
    if (again)
        again->setFocus(Qt::OtherFocusReason);
}

// Stacks the sections from top to bottom and leaves out those with nothing to show: labels,
// download source, and the text of a file that cannot be read. The result has no parent;
// replaceContent() gives it to the scroll area.
QWidget *InspectorPanel::buildOne(const FileItem &item)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(18);
    // The viewport less the column's two margins of 16, but never under 238: a viewport of 300
    // gives 268, one of 260 gives 238 and not 228.
    const int innerWidth = std::max(238, m_oneArea->viewport()->width() - 32);
    // Asked once, so that the rename link and the text section appear or stay away together.
    const bool readable = TextExtractor::canExtract(item);

    column->addWidget(makePreview(item, content));
    column->addLayout(makeHeader(item, readable, content));
    // A path without labels gives an empty list, and the section is skipped.
    const QStringList labels = m_store.textIndex().labels().value(item.path());
    if (!labels.isEmpty())
        column->addLayout(makeLooksLike(labels, innerWidth, content));
    column->addLayout(makeActions(item, content));
    column->addLayout(makeDetails(item, m_loader->dimensions(), content));
    if (!item.whereFrom().isEmpty())
        column->addLayout(makeDownloadSource(item, innerWidth, content));
    if (readable)
        column->addLayout(makeTextInside(content));
    column->addWidget(makeTrashButton(item, content), 0, Qt::AlignLeft);
    column->addStretch();
    return content;
}

// The preview is made anew with each rebuild, so the panel has to install itself as event filter
// each time. eventFilter() later asks the view itself for its path.
QWidget *InspectorPanel::makePreview(const FileItem &item, QWidget *content)
{
    auto *preview = new ThumbnailView(item.path(), 512, content);
    preview->setObjectName(QStringLiteral("inspectorPreview"));
    preview->setFixedHeight(200);
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    preview->installEventFilter(this); // double click and context menu
    return preview;
}

QLayout *InspectorPanel::makeHeader(const FileItem &item, bool readable, QWidget *content)
{
    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    QLabel *name = plainLabel(shownName(item), content, QStringLiteral("inspectorName"));
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name->setWordWrap(true);
    makeBold(name, 1.1);
    header->addWidget(name);
    QLabel *kind = plainLabel(item.typeDescription(), content, QStringLiteral("inspectorKind"));
    makeSecondary(kind);
    header->addWidget(kind);
    // A name can be suggested only from text that can be read.
    if (readable) {
        auto *rename = new QToolButton(content);
        rename->setObjectName(QStringLiteral("renameLink"));
        rename->setAutoRaise(true);
        rename->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        rename->setIcon(symbolIcon(QStringLiteral("character.cursor.ibeam")));
        // Only the wording depends on the name; a click does the same in both cases.
        rename->setText(needsBetterName(item) ? QStringLiteral("Give it a better name…")
                                              : QStringLiteral("Suggest a name…"));
        // The item is captured by value: `item` refers to an element of m_items, which refresh()
        // replaces.
        connect(rename, &QToolButton::clicked, this, [this, item] { m_app.setRenameItems(QList<FileItem>{item}); });
        header->addWidget(rename);
    }
    return header;
}

QLayout *InspectorPanel::makeLooksLike(const QStringList &labels, int innerWidth, QWidget *content)
{
    auto *section = new QVBoxLayout;
    section->setSpacing(6);
    section->addWidget(sectionLabel(QStringLiteral("eye"), QStringLiteral("Looks like"), content));
    // Eleven labels show the first eight; three show all three.
    section->addWidget(new FlowTags(labels.mid(0, kMaxLabels), innerWidth, m_app, content));
    return section;
}

// Each button keeps its own copy of the path, because `item` is a reference that need not last
// until the click.
QLayout *InspectorPanel::makeActions(const FileItem &item, QWidget *content)
{
    auto *actions = new QHBoxLayout;
    auto *open = new QPushButton(QStringLiteral("Open"), content);
    connect(open, &QPushButton::clicked, this, [path = item.path()] { openWithDesktop(path); });
    auto *reveal = new QPushButton(QStringLiteral("Show in %1").arg(fileManagerName()), content);
    connect(reveal, &QPushButton::clicked, this, [path = item.path()] { showItemsInFileManager({path}); });
    auto *look = new QToolButton(content);
    look->setObjectName(QStringLiteral("quickLookButton"));
    look->setIcon(symbolIcon(QStringLiteral("eye")));
    look->setToolTip(QStringLiteral("Quick Look"));
    connect(look, &QToolButton::clicked, this, [this, path = item.path()] { m_app.setQuickLookURL(path); });
    actions->addWidget(open);
    actions->addWidget(reveal);
    actions->addWidget(look);
    actions->addStretch();
    return actions;
}

// Shows one of three bodies, tested in this order: the busy bar while a read runs, a note when
// there is no text or an empty one, else the text. The loading test comes first because until the
// read ends, the loader's text says nothing about its outcome.
QLayout *InspectorPanel::makeTextInside(QWidget *content)
{
    auto *section = new QVBoxLayout;
    section->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->addWidget(sectionLabel(QStringLiteral("text.viewfinder"), QStringLiteral("Text inside"), content));
    heading->addStretch();
    const std::optional<QString> &text = m_loader->text();
    // Copy only once there is text to copy.
    if (text && !text->isEmpty()) {
        auto *copy = new QPushButton(m_loader->copied() ? QStringLiteral("Copied") : QStringLiteral("Copy"), content);
        copy->setObjectName(QStringLiteral("copyTextButton"));
        // Copies the text captured when the button was built, in full. setCopied() then emits
        // changed, and the rebuild that follows puts a button reading "Copied" in this one's
        // place. A second click copies again but causes no rebuild, as the mark is already set.
        connect(copy, &QPushButton::clicked, this, [this, shown = *text] {
            copyTextToClipboard(shown);
            m_loader->setCopied(true);
        });
        heading->addWidget(copy);
    }
    section->addLayout(heading);
    if (m_loader->loadingText())
        section->addWidget(textProgress(content));
    else if (!text || text->isEmpty())
        section->addWidget(noTextLabel(content));
    else
        section->addWidget(textBody(*text, content));
    return section;
}

// Hands just this one path to the store and changes nothing in the panel, which follows through
// refresh() once the snapshot or the selection changes.
QWidget *InspectorPanel::makeTrashButton(const FileItem &item, QWidget *content)
{
    auto *trash = new QPushButton(symbolIcon(QStringLiteral("trash")), QStringLiteral("Move to Trash"), content);
    trash->setObjectName(QStringLiteral("trashButton"));
    connect(trash, &QPushButton::clicked, this, [this, path = item.path()] { m_store.moveToTrash({path}); });
    return trash;
}

QWidget *InspectorPanel::buildMany(const QList<FileItem> &items)
{
    // The copied mark is passed in, so a summary rebuilt for a new snapshot starts out with it.
    // Like the column for one file, it has no parent until the scroll area takes it.
    auto *summary = new MultiSelectionSummary(items, m_manyArea->viewport()->width(), m_manyCopied, m_store);
    // Only notes the copy for the next rebuild; the summary on show stays as it is. refresh()
    // clears the mark when the state changes.
    connect(summary, &MultiSelectionSummary::textCopied, this, [this] { m_manyCopied = true; });
    return summary;
}

// Handles a double click and a context menu on the preview and returns true to stop them there;
// other events, and other watched objects, go on to the base class.
bool InspectorPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto *preview = qobject_cast<ThumbnailView *>(watched)) {
            m_app.setQuickLookURL(preview->path());
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu) {
        if (auto *preview = qobject_cast<ThumbnailView *>(watched)) {
            // The panel is passed along and not the preview, which the next rebuild deletes.
            FileActionsMenu::popupFor({preview->path()}, m_store, m_app, this,
                                      static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
