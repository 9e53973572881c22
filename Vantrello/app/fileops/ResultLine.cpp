#include "Vantrello/app/fileops/ResultLine.h"

#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/platform/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const QColor kSuccessColor(0x2E, 0x9E, 0x4F);
const QColor kWarningColor(0xE0, 0x7A, 0x00);
constexpr int kIconSide = 16;

} // namespace

ResultLine::ResultLine(qreal fontScale, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("resultLine"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_icon = new QLabel(this);
    layout->addWidget(m_icon);
    m_text = plainLabel(QString(), this, QStringLiteral("resultText"));
    m_text->setFont(scaledFont(m_text->font(), fontScale));
    layout->addWidget(m_text, 1);
    hide();
}

void ResultLine::setResult(const QString &text, bool warns)
{
    m_warns = warns;
    const QColor color = warns ? kWarningColor : kSuccessColor;
    const QString symbol = warns ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill");
    m_icon->setPixmap(symbolIcon(symbol, color).pixmap(kIconSide, kIconSide));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
    m_text->setText(text);
    show();
}
