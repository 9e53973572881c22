#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// The header of a file page: the title, under it the info line (subtitle,
// "N files" with the locale's grouping, total size), and an optional
// trailing widget at the far end. Texts are plain. Main thread.
class PageHeader : public QWidget
{
    Q_OBJECT

public:
    // The header takes ownership of `trailing` (may be null).
    PageHeader(const QString &title, const std::optional<QString> &subtitle, qsizetype count, qint64 size,
               QWidget *trailing = nullptr, QWidget *parent = nullptr);

    // "subtitle · 1,234 files · 5.6 MB", leaving out an absent subtitle.
    static QString infoLine(const std::optional<QString> &subtitle, qsizetype count, qint64 size);

    void setCounts(qsizetype count, qint64 size);
    void setSubtitle(const std::optional<QString> &subtitle);
    QString title() const;
    QString info() const;

private:
    std::optional<QString> m_subtitle;
    qsizetype m_count = 0;
    qint64 m_size = 0;
    QLabel *m_title = nullptr;
    QLabel *m_info = nullptr;
};
