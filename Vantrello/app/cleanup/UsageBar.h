#pragma once

#include <QColor>
#include <QWidget>

// A 6 pt high capsule track with a leading capsule over it as wide as the
// fraction of the width (at least 4 pt). Main thread.
class UsageBar : public QWidget
{
    Q_OBJECT

public:
    UsageBar(double fraction, QColor fill, QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    // The width of the filled capsule at the current width.
    int filledWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
    QColor m_fill;
};
