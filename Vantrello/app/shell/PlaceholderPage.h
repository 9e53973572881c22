#pragma once

#include <QWidget>

// A page that names its destination: a centred title and, when given, a
// subtitle, both plain text. Stands in for pages that are not built yet.
class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    PlaceholderPage(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

private:
    QString m_title;
    QString m_subtitle;
};
