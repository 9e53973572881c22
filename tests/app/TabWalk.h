#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

// Walking a window's controls with the keyboard, as a user does: where the
// focus is, and where Tab and Shift+Tab take it.

// A control as a failure message names it: a button's or a label's text
// (a button's tool tip when it shows only an icon), else its object name,
// else its class.
inline QString controlName(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(nothing)");
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text().isEmpty() ? button->toolTip() : button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty())
        return label->text();
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// The names of `widgets`, in order, one line for a failure message.
inline std::string controlNames(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *widget : widgets)
        names.append(controlName(widget));
    return names.join(QStringLiteral(" | ")).toStdString();
}

// The controls that `key` (Tab or Backtab) takes the focus to, one press
// after another from the focused control, until the focus is back there
// (that control ends the list), is lost, or `limit` presses have gone by.
inline QList<QWidget *> tabWalk(Qt::Key key, int limit = 40)
{
    QList<QWidget *> reached;
    QWidget *start = QApplication::focusWidget();
    for (int press = 0; press < limit && start; ++press) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QWidget *now = QApplication::focusWidget();
        reached.append(now);
        if (!now || now == start)
            break;
    }
    return reached;
}

// The focus is on the first of `stops`; Tab visits the others in order and
// comes back to it, Shift+Tab goes round the other way, and each shows when
// it has the focus. The focus ends on the first.
inline void expectTabCycle(const QList<QWidget *> &stops, const std::string &where)
{
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_EQ(controlName(QApplication::focusWidget()), controlName(stops.first())) << where << ": focus";
    if (QApplication::focusWidget() != stops.first())
        stops.first()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> forward = stops.mid(1);
    forward.append(stops.first());
    EXPECT_EQ(controlNames(tabWalk(Qt::Key_Tab)), controlNames(forward)) << where << ": Tab";
    QList<QWidget *> backward = stops;
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(controlNames(tabWalk(Qt::Key_Backtab)), controlNames(backward)) << where << ": Shift+Tab";

    // Each stop looks different while it has the focus: its mark shows.
    QWidget *window = stops.first()->window();
    window->setAttribute(Qt::WA_KeyboardFocusChange); // as after Tab
    for (QWidget *stop : stops) {
        const QRect area = QRect(stop->mapTo(window, QPoint(0, 0)), stop->size()).adjusted(-4, -4, 4, 4);
        stop->clearFocus();
        stop->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage focused = window->grab(area).toImage();
        stop->clearFocus();
        QCoreApplication::processEvents();
        EXPECT_NE(window->grab(area).toImage(), focused) << where << ": the focus of " << controlName(stop).toStdString();
    }
    stops.first()->setFocus(Qt::TabFocusReason);
}
