/*
 * Shows a folder as a card with its icon, name, file count and size, and opens it by mouse or
 * keyboard through the callback it was given. A press only notes its position: the release opens
 * the folder, unless the pointer has meanwhile travelled far enough to start a drag. Opening may
 * destroy the card, so the handlers return straight after openFolder. The menu is a separate
 * window that works on copies, so it does not depend on the card either.
 */
#include "Vantrello/app/library/FolderChip.h"

#include "Vantrello/app/library/FolderNames.h"
#include "Vantrello/app/shell/FileDrag.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Clipboard.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

namespace {

// The folder may have gone since the card was made.
bool stillAFolder(const QString &path)
{
    // False for a path that is gone and also for one that is now a plain file; the menu actions
    // that ask then do nothing.
    return QFileInfo(path).isDir();
}

} // namespace

FolderChip::FolderChip(const FolderInfo &folder, QWidget *page, Opener open, QWidget *parent)
    : QFrame(parent), m_folder(folder), m_page(page), m_open(std::move(open))
{
    setMaximumWidth(240);
    setToolTip(abbreviateHome(folder.path));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The visible name belongs to a child label, while the card takes the focus, so the card needs
    // the name itself for screen readers.
    setAccessibleName(QFileInfo(folder.path).fileName());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(symbolIcon(folderSymbol(folder.path)).pixmap(30, 30));
    row->addWidget(icon);
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    auto *name = new QLabel(QFileInfo(folder.path).fileName(), this);
    name->setObjectName(QStringLiteral("folderName"));
    // Folder names may contain characters that look like markup; as plain text they show
    // literally.
    name->setTextFormat(Qt::PlainText);
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::Medium);
    name->setFont(nameFont);
    column->addWidget(name);
    auto *facts = new QLabel(formatCountOf(folder.fileCount, QStringLiteral("file")) + QStringLiteral(" · ")
                                 + formatByteCount(folder.size),
                             this);
    facts->setObjectName(QStringLiteral("folderFacts"));
    facts->setTextFormat(Qt::PlainText);
    setTextTone(facts, TextTone::secondary);
    facts->setFont(scaledFont(facts->font(), captionScale));
    column->addWidget(facts);
    row->addLayout(column);
    row->addStretch();
}

void FolderChip::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    fillRounded(painter, QRectF(rect()), 10, palette().color(QPalette::WindowText), m_hovering ? 0.09 : 0.045);
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so the path lies 1 inside the edge to keep
        // the whole ring visible. The radius shrinks with it, from 10 to 9, and the ring follows
        // the fill's corners.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
    }
    QFrame::paintEvent(event);
}

void FolderChip::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QFrame::enterEvent(event);
}

void FolderChip::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QFrame::leaveEvent(event);
}

void FolderChip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        // Each left press starts afresh, so a drag made earlier does not stop this click from
        // opening the folder.
        m_dragged = false;
    }
    QFrame::mousePressEvent(event);
}

void FolderChip::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragged
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Set before the drag begins: further moves with the button held do not start a second one,
    // and a release that follows does not open the folder.
    m_dragged = true;
    dragFilesOut(this, {m_folder.path});
}

void FolderChip::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the card cancels the click.
    if (event->button() == Qt::LeftButton && !m_dragged && rect().contains(event->position().toPoint())) {
        openFolder();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void FolderChip::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter on the number pad carries the keypad modifier, so that one is let through. With
        // Ctrl, Shift or Alt the key goes on to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            openFolder();
            return;
        }
        break;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

void FolderChip::focusInEvent(QFocusEvent *event)
{
    // The focus ring is drawn from hasFocus() in paintEvent, so gaining or losing the focus has to
    // ask for a repaint.
    update();
    QFrame::focusInEvent(event);
}

void FolderChip::focusOutEvent(QFocusEvent *event)
{
    update();
    QFrame::focusOutEvent(event);
}

void FolderChip::openFolder()
{
    if (!m_open)
        return;
    // Opening rebuilds the row this card lies in: nothing of the card may be
    // touched after the call.
    const Opener open = m_open;
    // The callback and the path are both local copies: the call could otherwise destroy the
    // function while it runs, or the string it is still reading.
    const QString path = m_folder.path;
    open(path);
}

void FolderChip::contextMenuEvent(QContextMenuEvent *event)
{
    showMenu(event->globalPos());
}

QPointer<QMenu> FolderChip::showMenu(const QPoint &globalPos)
{
    // Nothing of the card is captured: the card may be gone when an action runs.
    auto *menu = new QMenu;
    // The menu has no parent, so closing is what deletes it. Closing it when the page is destroyed
    // therefore also keeps it from staying behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_page)
        connect(m_page, &QObject::destroyed, menu, &QMenu::close);
    const QString path = m_folder.path;
    menu->addAction(QStringLiteral("Open"), menu, [page = m_page, open = m_open, path] {
        // The page is checked because the callback acts for it; without a page or a callback the
        // entry does nothing.
        if (page && open)
            open(path);
    });
    menu->addAction(QStringLiteral("Open in %1").arg(fileManagerName()), menu, [path] {
        if (stillAFolder(path))
            openWithDesktop(path);
    });
    menu->addAction(QStringLiteral("Show in %1").arg(fileManagerName()), menu, [path] {
        if (stillAFolder(path))
            showItemsInFileManager({path});
    });
    // Copying needs only the text, so it works even when the folder no longer exists.
    menu->addAction(QStringLiteral("Copy Path"), menu, [path] { copyTextToClipboard(path); });
    // popup returns at once, with the menu still open. The caller gets a guarded pointer, which
    // turns null when the menu deletes itself.
    menu->popup(globalPos);
    return menu;
}
