#include "Vantrello/app/shell/Shortcuts.h"

#include <QAbstractButton>
#include <QShortcut>

QList<QKeySequence> backKeys()
{
    return {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)};
}

void addButtonShortcuts(QAbstractButton *button, const QList<QKeySequence> &keys)
{
    for (const QKeySequence &key : keys) {
        // A shortcut of the button's own works only while the button is
        // visible; the click goes through the button's own signal.
        auto *shortcut = new QShortcut(key, button);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->click();
        });
    }
}

void clickShownBackButton(QWidget *window)
{
    const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>(QStringLiteral("backButton"));
    for (QAbstractButton *button : buttons) {
        if (button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
    }
}

QString keyText(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}
