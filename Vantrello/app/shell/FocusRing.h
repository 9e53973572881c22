#pragma once

#include <QWidget>

// The style sheet rule that marks the focus of a control drawn by a style
// sheet (which then shows no focus of its own), for controls of `type`
// ("QToolButton") whose own rule gives them a border: the border takes the
// focus colour.
QString focusBorderRule(const QString &type);

// A ring around a control while it has the keyboard's focus, for a control
// whose own drawing shows none: the style draws a default button (outside a
// dialog, where the default never moves) the same focused or not; a
// frameless field shows only its text cursor; a list whose rows are widgets
// covers the style's mark. Shown like the style's own focus marks, once the
// window has been moved through with the keyboard.
//
// Drawn just outside a frame, as a child of the frame's parent (also after
// the frame moves to another), or, for a frame that fills its parent, just
// inside it, as its child; above the frame, transparent to the mouse. It
// follows the frame's place and size and the control's visibility, and goes
// with the control. Main thread.
class FocusRing : public QWidget
{
    Q_OBJECT

public:
    enum class Side : quint8 { outside, inside };

    // Gives `control` its ring, drawn around `frame` (which must have a
    // parent): the control itself, or the box it sits in, whose corners
    // have the radius `cornerRadius`.
    static FocusRing *attach(QWidget *control, QWidget *frame = nullptr, qreal cornerRadius = 3,
                             Side side = Side::outside);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FocusRing(QWidget *control, QWidget *frame, qreal cornerRadius, Side side);
    void follow();

    QWidget *m_control;
    QWidget *m_frame;
    qreal m_cornerRadius;
    Side m_side;
};
