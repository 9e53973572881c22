#include "Vantrello/app/library/TileNameLines.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Where a line may end: the line-break opportunities of the text (after
// spaces and hyphens), and after underscores, which join the words of many
// generated names ("IMG_20260820_183000.jpg").
QList<qsizetype> breaksOf(const QString &text)
{
    QList<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        breaks.append(at);
    for (qsizetype at = text.indexOf(QLatin1Char('_')); at >= 0; at = text.indexOf(QLatin1Char('_'), at + 1))
        breaks.append(at + 1);
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    return breaks;
}

// `text` cut in the middle to `width`, its extension (".jpg") kept whole
// when it is short enough to be one.
QString elidedKeepingExtension(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const qsizetype extensionLength = dot > 0 ? text.size() - dot : 0;
    if (extensionLength < 2 || extensionLength > 8)
        return metrics.elidedText(text, Qt::ElideMiddle, width);
    // The stem is cut in its middle and a few of its last characters stay
    // with the extension ("…183000.jpg"), so that names that differ only at
    // the end stay apart.
    const QString tail = text.mid(dot);
    const QString stem = text.left(dot);
    const qreal stemWidth = width - metrics.horizontalAdvance(tail);
    if (stemWidth <= metrics.horizontalAdvance(QChar(0x2026)))
        return metrics.elidedText(text, Qt::ElideMiddle, width);
    return metrics.elidedText(stem, Qt::ElideMiddle, stemWidth) + tail;
}

} // namespace

QStringList tileNameLines(const QString &name, const QFontMetricsF &metrics, qreal width, int maxLines)
{
    QStringList lines;
    QString rest = name;
    while (!rest.isEmpty() && lines.size() < maxLines) {
        if (metrics.horizontalAdvance(rest) <= width) {
            lines.append(rest);
            return lines;
        }
        if (lines.size() == maxLines - 1) {
            lines.append(elidedKeepingExtension(rest, metrics, width));
            return lines;
        }
        // The longest run of whole words that fits; the first word alone,
        // cut in its middle, when even that is too wide.
        const QList<qsizetype> breaks = breaksOf(rest);
        qsizetype end = 0;
        for (qsizetype at : breaks) {
            if (at >= rest.size() || metrics.horizontalAdvance(rest.left(at).trimmed()) > width)
                break;
            end = at;
        }
        if (end == 0) {
            const qsizetype firstBreak = breaks.isEmpty() || breaks.first() >= rest.size() ? rest.size()
                                                                                           : breaks.first();
            if (firstBreak == rest.size()) {
                lines.append(elidedKeepingExtension(rest, metrics, width));
                return lines;
            }
            lines.append(metrics.elidedText(rest.left(firstBreak).trimmed(), Qt::ElideMiddle, width));
            end = firstBreak;
        } else {
            lines.append(rest.left(end).trimmed());
        }
        rest = rest.mid(end).trimmed();
    }
    return lines;
}
