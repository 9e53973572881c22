#pragma once

#include "VantrelloProvider.h"
#include "WidgetStyle.h"

#include <QUrl>
#include <QWidget>

// The common frame of a desktop widget: a fixed family size, the rounded
// surface, and the links its content asks to open. Subclasses lay out the
// content of each entry in showEntry().
class WidgetView : public QWidget
{
    Q_OBJECT

public:
    WidgetFamily family() const { return m_family; }
    // Replaces the content with that of `entry`.
    virtual void showEntry(const VantrelloEntry &entry) = 0;

Q_SIGNALS:
    // The user activated something that opens `link`.
    void linkActivated(const QUrl &link);

protected:
    WidgetView(WidgetFamily family, QWidget *parent);
    void paintEvent(QPaintEvent *event) override;

private:
    WidgetFamily m_family;
};
