#pragma once

#include "Vantrello/library/FileCategory.h"
#include "Vantrello/search/SearchFilter.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

// One understood filter of a search, shown as a capsule with the filter's
// symbol and label. The label is plain text (it may hold the user's words).
// Main thread.
class FilterChip : public QWidget
{
    Q_OBJECT

public:
    // The results page's chip: the filter's symbol (caption size), its label (callout size) and a
    // flat remove button ("xmark.circle.fill", tooltip "Remove this filter") that calls onRemove;
    // padding 10/5 on a capsule filled with the text colour at 0.08 in the minimal look, the
    // accent (palette highlight) at 0.15 in the playful look.
    FilterChip(const SearchFilter &filter, Look look, std::function<void()> onRemove, QWidget *parent = nullptr);
    // The quick-search panel's read-only chip: symbol and label in the caption font, padding 8/3,
    // on a capsule filled with the accent at 0.15; no button, no clicks.
    explicit FilterChip(const SearchFilter &filter, QWidget *parent = nullptr);

    QString text() const;                  // the filter's label (the chip shows at most its first 60 characters)
    QAbstractButton *removeButton() const; // null for a read-only chip

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Fill : quint8 { text, accent };

    FilterChip(const SearchFilter &filter, Fill fill, qreal labelScale, QWidget *parent);

    Fill m_fill;
    QString m_text;
    QLabel *m_label = nullptr;
    QAbstractButton *m_remove = nullptr;
};
