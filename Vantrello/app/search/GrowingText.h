#pragma once

#include <QLabel>

// The answer box's text: a wrapped plain-text label whose text grows many
// times a second while the model writes. A wrapped label lays out its whole
// text each time a layout asks for its height or its size hints (its
// minimum at a width of nothing: one word per line), and a page's layouts
// ask several times per change; this one lays it out once per text and
// width, and its hints take one line. Main thread.
class GrowingText : public QLabel
{
    Q_OBJECT

public:
    explicit GrowingText(QWidget *parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    mutable QString m_measuredText;
    // The layouts ask for a few widths (with and without margins): each is
    // kept until the text changes.
    mutable QList<std::pair<int, int>> m_heights;
};
