#pragma once

#include "WidgetView.h"

class OneLineLabel;
class QLabel;

// "Space to Free": how much the clean-up suggestions could free, the number
// of files and their total size. The whole widget opens the Clean Up page.
class CleanupWidgetView : public WidgetView
{
    Q_OBJECT

public:
    explicit CleanupWidgetView(QWidget *parent = nullptr);

    void showEntry(const VantrelloEntry &entry) override;

    // The big size, which shrinks to 60 % of its 26-pixel font before it is cut.
    const OneLineLabel *reclaimable() const { return m_reclaimable; }
    const QLabel *freedText() const { return m_freed; }
    const OneLineLabel *totals() const { return m_totals; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The symbol and the secondary texts in the colours of the palette.
    void applyColors();

    QLabel *m_symbol = nullptr;
    OneLineLabel *m_reclaimable = nullptr;
    QLabel *m_freed = nullptr;
    OneLineLabel *m_totals = nullptr;
};

// "vantrello://cleanup".
QUrl cleanupLink();
