#include "Vantrello/app/fileops/ResultLine.h"

#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kSuccessColor(0x2E, 0x9E, 0x4F);
const QColor kWarningColor(0xE0, 0x7A, 0x00);
constexpr int kIconSide = 16;

QPixmap resultSymbol(bool warns)
{
    const QIcon icon = warns ? symbolIcon(QStringLiteral("exclamationmark.triangle.fill"), kWarningColor)
                             : symbolIcon(QStringLiteral("checkmark.circle.fill"), kSuccessColor);
    return icon.pixmap(kIconSide, kIconSide);
}

} // namespace

ResultLine::ResultLine(qreal fontScale, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("resultLine"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *layout = new QHBoxLayout;
    layout->setSpacing(6);
    m_icon = new QLabel(this);
    layout->addWidget(m_icon);
    m_text = plainLabel(QString(), this, QStringLiteral("resultText"));
    m_text->setFont(scaledFont(m_text->font(), fontScale));
    layout->addWidget(m_text, 1);
    column->addLayout(layout);
    // Names of the user's files: plain text, never markup.
    m_details = plainLabel(QString(), this, QStringLiteral("resultDetails"));
    m_details->setFont(scaledFont(m_details->font(), captionScale));
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextTone(m_details, TextTone::secondary);
    m_details->setContentsMargins(kIconSide + 6, 0, 0, 0);
    m_details->hide();
    column->addWidget(m_details);
    hide();
    // A symbol's first drawing (the theme's picture at every size, tinted)
    // takes milliseconds: each is made on a turn of the event loop of its
    // own once the line exists, not when the first outcome arrives together
    // with everything else an operation's end updates.
    for (const bool warns : {false, true})
        QTimer::singleShot(0, this, [warns] { resultSymbol(warns); });
}

void ResultLine::setResult(const QString &text, bool warns, const QStringList &details)
{
    m_warns = warns;
    const QColor color = warns ? kWarningColor : kSuccessColor;
    m_icon->setPixmap(resultSymbol(warns));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
    m_text->setText(text);
    QStringList shown = details.mid(0, kShownDetails);
    if (details.size() > kShownDetails)
        shown.append(QStringLiteral("…and ") + QString::number(details.size() - kShownDetails) + QStringLiteral(" more"));
    m_details->setText(shown.join(QLatin1Char('\n')));
    m_details->setVisible(!shown.isEmpty());
    show();
}
