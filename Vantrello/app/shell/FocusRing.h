#pragma once

#include <QWidget>

// A ring around a control while it has the keyboard's focus, for a control
// whose own drawing shows none: the style draws a default button (outside a
// dialog, where the default never moves) the same focused or not. Shown
// like the style's own focus marks, once the window has been moved through
// with the keyboard.
//
// A child of the control's parent, drawn above the control, transparent to
// the mouse; it follows the control's place, size and visibility and goes
// with it. Main thread.
class FocusRing : public QWidget
{
    Q_OBJECT

public:
    // Gives `control` (which must have a parent) its ring.
    static FocusRing *attach(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit FocusRing(QWidget *control);
    void follow();

    QWidget *m_control;
};
