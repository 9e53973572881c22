#include "Vantrello/app/search/GrowingText.h"

GrowingText::GrowingText(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int GrowingText::heightForWidth(int width) const
{
    // Comparing texts is a memory compare; laying one out is not. A font or
    // margin change comes with a new text or width in this page.
    if (text() != m_measuredText) {
        m_measuredText = text();
        m_heights.clear();
    }
    for (const auto &[measuredWidth, height] : m_heights) {
        if (measuredWidth == width)
            return height;
    }
    const int height = QLabel::heightForWidth(width);
    m_heights.append({width, height});
    return height;
}

QSize GrowingText::sizeHint() const
{
    // The width is the layout's to give; the height follows it.
    constexpr int preferredWidth = 400;
    return {preferredWidth, heightForWidth(preferredWidth)};
}

QSize GrowingText::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.averageCharWidth() * 8, metrics.height()};
}
