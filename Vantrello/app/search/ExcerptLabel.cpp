/*
 * Wraps an excerpt with QTextLayout, picks the run of lines around the earliest match and gives
 * them to a QLabel already broken by newlines. linesFor() supplies both the text shown and the
 * line count in heightForWidth(), so the two agree for a given width. A resize or a font change
 * picks the lines again.
 */
#include "Vantrello/app/search/ExcerptLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace {

const QChar kMark(0x2026);

} // namespace

QStringList excerptLines(const QString &excerpt, const QStringList &words, const QFont &font, qreal width,
                         int maxLines)
{
    QString text = excerpt;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.isEmpty() || maxLines < 1)
        return {};
    // Lines are laid out a mark narrower than the width, so that a "…" put
    // at either end still fits.
    const qreal lineWidth = std::max<qreal>(1, width - QFontMetricsF(font).horizontalAdvance(kMark));
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<std::pair<int, int>> ranges; // start and length of each line
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        ranges.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();

    qsizetype match = -1;
    for (const QString &word : words) {
        // An empty word is skipped because indexOf would find it at 0 and pin the excerpt to its
        // start.
        const qsizetype at = word.isEmpty() ? -1 : text.indexOf(word, 0, Qt::CaseInsensitive);
        if (at >= 0 && (match < 0 || at < match))
            match = at;
    }
    qsizetype matchLine = 0;
    for (qsizetype i = 0; i < ranges.size() && match >= 0; ++i) {
        // Line starts ascend, so the last line starting at or before the match is the one where it
        // begins.
        if (match >= ranges[i].first)
            matchLine = i;
    }
    const qsizetype shown = std::min<qsizetype>(maxLines, ranges.size());
    const qsizetype first = std::clamp<qsizetype>(matchLine - (shown - 1) / 2, 0, ranges.size() - shown);

    QStringList lines;
    for (qsizetype i = first; i < first + shown; ++i)
        lines.append(text.mid(ranges[i].first, ranges[i].second).trimmed());
    if (first > 0 && !lines.first().startsWith(kMark))
        lines.first().prepend(kMark);
    if (first + shown < ranges.size() && !lines.last().endsWith(kMark))
        lines.last().append(kMark);
    return lines;
}

ExcerptLabel::ExcerptLabel(const QString &excerpt, const QStringList &words, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_excerpt(excerpt)
    , m_words(words)
    , m_maxLines(maxLines)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The width hint is ignored, so a long line cannot widen the layout around it.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    showLines();
}

QStringList ExcerptLabel::linesFor(int width) const
{
    const QMargins margins = contentsMargins();
    return excerptLines(m_excerpt, m_words, font(), width - margins.left() - margins.right() - 2 * margin(),
                        m_maxLines);
}

int ExcerptLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // An empty excerpt still takes the height of one line.
    const int lines = int(std::max<qsizetype>(1, linesFor(width).size()));
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin();
}

QSize ExcerptLabel::sizeHint() const
{
    const int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

QSize ExcerptLabel::minimumSizeHint() const
{
    return {0, heightForWidth(std::max(width(), 1))};
}

void ExcerptLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showLines();
}

void ExcerptLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        showLines();
}

void ExcerptLabel::showLines()
{
    const QString lines = linesFor(std::max(width(), 1)).join(QLatin1Char('\n'));
    // Stops the circle in which new text asks for a new layout, whose resize leads back here.
    if (lines == text())
        return;
    setText(lines);
    updateGeometry();
}
