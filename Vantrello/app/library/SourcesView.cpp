/*
 * Shows a list of download sources beside the files of one of them, or an empty page when there
 * are none. A new snapshot or look runs rebuild, which refills the list and ends in showDetail; a
 * pick in the list is stored in m_selected and goes to showDetail directly. m_selected is what the
 * user picked and m_shown what the browser displays, and the two differ while another source
 * stands in. m_rebuilding marks changes of the current row made by code, so that they do not count
 * as picks.
 */
#include "Vantrello/app/library/SourcesView.h"

#include "Vantrello/app/library/FileBrowser.h"
#include "Vantrello/app/library/SourceAvatar.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/PageHeader.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

QWidget *sourceRow(const SourceGroup &group, Look look, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(10);
    layout->addWidget(new SourceAvatar(group.name, look, row));
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    auto *name = new QLabel(group.name, row);
    name->setObjectName(QStringLiteral("sourceName"));
    name->setTextFormat(Qt::PlainText);
    column->addWidget(name);
    qint64 size = 0;
    for (const FileItem &item : group.items)
        size += item.size();
    auto *facts = new QLabel(formatCountOf(group.items.size(), QStringLiteral("file"), CountGrouping::plain) + QStringLiteral(" · ")
                                 + formatByteCount(size),
                             row);
    facts->setObjectName(QStringLiteral("sourceFacts"));
    facts->setTextFormat(Qt::PlainText);
    setTextTone(facts, TextTone::secondary);
    QFont small = facts->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    facts->setFont(small);
    column->addWidget(facts);
    layout->addLayout(column, 1);
    return row;
}

} // namespace

SourcesView::SourcesView(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent), m_store(store), m_app(app)
{
    setObjectName(QStringLiteral("sourcesPage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *side = new QWidget(this);
    side->setFixedWidth(220);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 8, 0, 0);
    auto *header = new QLabel(QStringLiteral("Sources"), side);
    header->setTextFormat(Qt::PlainText);
    header->setContentsMargins(12, 0, 0, 4);
    setTextTone(header, TextTone::secondary);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    sideLayout->addWidget(header);
    m_list = new QListWidget(side);
    m_list->setFrameShape(QFrame::NoFrame);
    // The picked source shows on a light tint of the accent, so that its
    // rows' text (drawn in the text colour) stays readable on it.
    const QPalette shown = m_list->palette();
    // Just the roles set below are overridden; the others still come from the inherited palette.
    QPalette tint;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = shown.color(group, QPalette::Base);
        const QColor accent = shown.color(group, QPalette::Highlight);
        // Three parts background to one part accent, for each channel: a base of 1.0 and an accent
        // of 0.2 give 0.75 + 0.05 = 0.8.
        tint.setColor(group, QPalette::Highlight,
                      QColor::fromRgbF(base.redF() * 0.75f + accent.redF() * 0.25f,
                                       base.greenF() * 0.75f + accent.greenF() * 0.25f,
                                       base.blueF() * 0.75f + accent.blueF() * 0.25f));
        tint.setColor(group, QPalette::HighlightedText, shown.color(group, QPalette::Text));
    }
    m_list->setPalette(tint);
    sideLayout->addWidget(m_list);
    // Its rows are widgets of their own, which cover the style's focus mark.
    FocusRing::attach(m_list, m_list, 3, FocusRing::Side::inside);
    layout->addWidget(side);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    m_detail = new QStackedWidget(this);
    m_empty = new EmptyStateView(
        QStringLiteral("No download sources yet"), QStringLiteral("arrow.down.circle"),
        QStringLiteral("Files you download from browsers, Mail and chat apps are grouped here by where they came "
                       "from."),
        m_detail);
    m_detail->addWidget(m_empty);
    layout->addWidget(m_detail, 1);

    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        // The signal also comes when code moves the current row, and with null when the list loses
        // its current item. Neither is a pick by the user.
        if (m_rebuilding || !current)
            return;
        m_selected = current->data(Qt::UserRole).toString();
        showDetail();
    });
    connect(&store, &LibraryStore::snapshotChanged, this, &SourcesView::rebuild);
    connect(&app, &AppState::lookChanged, this, &SourcesView::rebuild);
    rebuild();
}

// The browser can still exist behind the empty page after the last source has gone, so it also has
// to be the current page for its title to count.
QString SourcesView::detailTitle() const
{
    return m_browser && m_detail->currentWidget() == m_browser ? m_browser->header()->title() : QString();
}

void SourcesView::rebuild()
{
    // Clearing the list and restoring the current row both emit currentItemChanged. Without the
    // flag, that could store a pick nobody made and refresh the detail from a half-filled list.
    m_rebuilding = true;
    m_list->clear();
    for (const SourceGroup &group : m_store.snapshot().sourceGroups()) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, group.name);
        QWidget *row = sourceRow(group, m_app.look(), m_list);
        // The list does not size a row by its widget, so the item has to carry the widget's size
        // hint.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
        if (m_selected && *m_selected == group.name)
            m_list->setCurrentItem(item);
    }
    m_rebuilding = false;
    showDetail();
}

void SourcesView::showDetail()
{
    const QList<SourceGroup> &groups = m_store.snapshot().sourceGroups();
    const SourceGroup *shown = nullptr;
    for (const SourceGroup &group : groups) {
        if (m_selected && group.name == *m_selected) {
            shown = &group;
            break;
        }
    }
    // A picked source that left the library: the first one stands in until
    // the user picks again.
    if (!shown && !groups.isEmpty())
        shown = &groups.first();
    if (!shown) {
        // With the name forgotten, the next source to show gets a new browser, even if it is the
        // one shown before.
        m_shown.clear();
        m_detail->setCurrentWidget(m_empty);
        return;
    }
    // The list marks the source whose files show, also the stand-in.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (item->data(Qt::UserRole).toString() == shown->name && m_list->currentItem() != item) {
            const bool rebuilding = std::exchange(m_rebuilding, true);
            m_list->setCurrentItem(item);
            m_rebuilding = rebuilding;
        }
    }
    // The title is given to the browser when it is made, so another source needs a new one. The
    // same source keeps its browser and just gets the new files.
    if (!m_browser || m_shown != shown->name) {
        // Deleting the old browser also takes it out of the stack; on the first call the pointer
        // is null and this does nothing.
        delete m_browser;
        m_shown = shown->name;
        m_browser = new FileBrowser(m_store, m_app, QStringLiteral("From ") + shown->name, std::nullopt,
                                    shown->items, std::nullopt, m_detail);
        m_detail->addWidget(m_browser);
    } else {
        m_browser->setItems(shown->items);
    }
    m_detail->setCurrentWidget(m_browser);
}
