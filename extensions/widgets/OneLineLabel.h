#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

// A text on one line that never wraps: when it does not fit, it first shrinks
// down to `minimumScale` of its font's size, then is cut with "…". text()
// stays the whole text. Outside text is shown as plain text.
class OneLineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit OneLineLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // 1.0 (the default) never shrinks.
    void setMinimumScale(qreal scale);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_minimumScale = 1.0;
};

// What a one-line text of `font` shows in `width` pixels: the largest font
// not below `minimumScale` of its pixel size at which the text fits (whole
// pixels, never below the minimum), and the text, cut with "…" when even the
// smallest does not fit.
struct FittedLine
{
    QFont font;
    QString text;
};
FittedLine fitOneLine(const QString &text, const QFont &font, int width, qreal minimumScale);
