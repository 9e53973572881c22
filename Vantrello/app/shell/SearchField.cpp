#include "Vantrello/app/shell/SearchField.h"

#include "Vantrello/platform/Symbols.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

SearchField::SearchField(QWidget *parent)
    : QLineEdit(parent)
{
    QFont plain = font();
    plain.setStyleStrategy(QFont::PreferNoShaping);
    setFont(plain);
}

void SearchField::setClearButtonEnabled(bool enable)
{
    QLineEdit::setClearButtonEnabled(enable);
    tintClearButton();
}

void SearchField::tintClearButton()
{
    // The style's own icon is a picture of the theme in force when it was
    // made: dark on dark after a switch.
    if (auto *clear = findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill")));
}

void SearchField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        tintClearButton();
}

qsizetype SearchField::room() const
{
    return std::max<qsizetype>(0, maxLength() - (text().size() - selectedText().size()));
}

bool SearchField::insertCut(const QString &text)
{
    const qsizetype fits = room();
    if (isReadOnly() || text.size() <= fits)
        return false;
    insert(text.left(fits));
    return true;
}

void SearchField::pasteWithinLimit()
{
    if (!insertCut(QGuiApplication::clipboard()->text()))
        paste();
}

void SearchField::keyPressEvent(QKeyEvent *event)
{
    // Escape empties a field that holds text; an empty field leaves the key
    // to the window around it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    const bool enters = event->key() == Qt::Key_Down || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enters && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !text().isEmpty()) {
        // Return still tells returnPressed to whoever listens.
        if (event->key() != Qt::Key_Down)
            QLineEdit::keyPressEvent(event);
        event->accept();
        Q_EMIT resultsRequested();
        return;
    }
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        pasteWithinLimit();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchField::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the primary selection where the system has one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()) {
        deselect();
        if (insertCut(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
            event->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(event);
}

void SearchField::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's "Paste" item is the one wired to QLineEdit::paste.
    for (QAction *item : menu->actions()) {
        if (disconnect(item, &QAction::triggered, this, &QLineEdit::paste))
            connect(item, &QAction::triggered, this, &SearchField::pasteWithinLimit);
    }
    menu->popup(event->globalPos());
}

void SearchField::dropEvent(QDropEvent *event)
{
    // A drop lands beside the selection rather than in its place; a text
    // dragged within the field fits in it.
    const QString dropped = event->mimeData()->text();
    const qsizetype fits = std::max<qsizetype>(0, maxLength() - text().size());
    if (isReadOnly() || event->source() == this || dropped.size() <= fits) {
        QLineEdit::dropEvent(event);
        return;
    }
    // The same drop, carrying only the part that fits.
    QMimeData kept;
    kept.setText(dropped.left(fits));
    QDropEvent cut(event->position(), event->possibleActions(), &kept, event->buttons(), event->modifiers(),
                   event->type());
    cut.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&cut);
    event->setDropAction(cut.dropAction());
    event->setAccepted(cut.isAccepted());
}
