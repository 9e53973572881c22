#pragma once

#include "Vantrello/cleanup/CleanupCards.h"
#include "Vantrello/library/FileCategory.h"

#include <QWidget>

// One clean-up suggestion in the Clean Up page's grid: its symbol and size,
// title, explanation, the first five files as overlapping thumbnails and
// "{n} items  Review →". Tinted with the card's colour in the playful look,
// with the text colour in the minimal one; the fill deepens under the
// pointer. Clicking it emits `clicked`. Main thread.
class CleanupCardView : public QWidget
{
    Q_OBJECT

public:
    CleanupCardView(const CleanupCard &card, Look look, QWidget *parent = nullptr);

    const CleanupCard &card() const { return m_card; }
    bool hovering() const { return m_hovering; }
    // The fill's colour with its opacity, as painted now.
    QColor fill() const;

    static qint64 cardSize(const CleanupCard &card);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CleanupCard m_card;
    Look m_look;
    bool m_hovering = false;
    bool m_pressed = false;
};
