#pragma once

#include <QWidget>

class QLabel;

// The standard empty state of a page or column: a large symbol, a bold title
// and a secondary description, centred; all texts plain. An empty
// description is not shown. Main thread.
class EmptyStateView : public QWidget
{
    Q_OBJECT
public:
    EmptyStateView(const QString &title, const QString &symbol, const QString &description,
                   QWidget *parent = nullptr);

    void setContent(const QString &title, const QString &symbol, const QString &description);
    QString title() const;
    QString description() const;

private:
    void drawIcon();

    QString m_symbol;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
};
