#pragma once

#include <QWidget>

// The rubber band of the file grid's marquee, drawn over the tiles in the
// palette's highlight colour without taking the mouse. Hidden until placed.
class MarqueeOverlay : public QWidget
{
public:
    explicit MarqueeOverlay(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
};
