#pragma once

#include <QLabel>
#include <QStringList>

class QFont;

// The lines of `excerpt` (its line breaks read as blanks) that a label
// `width` wide shows in at most `maxLines` lines: the lines wrapped at word
// boundaries, and of them the ones around the first place where one of
// `words` occurs (case-insensitively), that line in the middle where it can
// be; the opening lines when no word occurs. Where lines are left out the
// shown ones begin or end with "…", so the reader sees that the text goes on.
// Plain function of the text and font.
QStringList excerptLines(const QString &excerpt, const QStringList &words, const QFont &font, qreal width,
                         int maxLines);

// A label that shows an excerpt in whole lines around its matched words:
// never a line cut in half, and the line with the match always among them.
// Its height follows its width. Plain text. Main thread.
class ExcerptLabel : public QLabel
{
    Q_OBJECT

public:
    ExcerptLabel(const QString &excerpt, const QStringList &words, int maxLines, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList linesFor(int width) const;
    void showLines();

    QString m_excerpt;
    QStringList m_words;
    int m_maxLines;
};
