#include "Vantrello/app/fileops/RuleRow.h"

#include "Vantrello/app/fileops/SortDestination.h"
#include "Vantrello/app/shell/ElidedLabel.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Symbols.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qreal kFillOpacity = 0.045;
constexpr qreal kOffOpacity = 0.6;

} // namespace

RuleRow::RuleRow(const SortRule &rule, int matches, Actions actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ruleRow"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("ruleSwitch"));
    m_switch->setChecked(rule.enabled);
    m_switch->setAccessibleName(rule.name);
    connect(m_switch, &QCheckBox::toggled, this, [set = actions.setEnabled](bool on) {
        if (set)
            set(on);
    });
    layout->addWidget(m_switch);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel *name = plainLabel(rule.name, this, QStringLiteral("ruleName"));
    scaleFont(name, 1.0, true);
    column->addWidget(name);
    m_summary = new ElidedLabel(rule.summary() + QStringLiteral("  →  ") + shownDestination(rule.destination),
                                Qt::ElideMiddle, this);
    m_summary->setObjectName(QStringLiteral("ruleSummary"));
    m_summary->setFont(scaledFont(m_summary->font(), captionScale));
    setTextTone(m_summary, TextTone::secondary);
    column->addWidget(m_summary);
    layout->addLayout(column, 1);

    m_waiting = plainLabel(QString(), this, QStringLiteral("ruleWaiting"));
    m_waiting->setFont(scaledFont(m_waiting->font(), captionScale));
    setTextTone(m_waiting, TextTone::secondary);
    layout->addWidget(m_waiting);
    setMatches(matches);
    m_edit = new QPushButton(QStringLiteral("Edit"), this);
    m_edit->setObjectName(QStringLiteral("ruleEdit"));
    connect(m_edit, &QPushButton::clicked, this, [edit = actions.onEdit] {
        if (edit)
            edit();
    });
    layout->addWidget(m_edit);
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("ruleDelete"));
    m_delete->setAutoRaise(true);
    m_delete->setIcon(symbolIcon(QStringLiteral("trash"), QColor(Qt::red)));
    m_delete->setToolTip(QStringLiteral("Delete rule"));
    m_delete->setAccessibleName(QStringLiteral("Delete rule"));
    connect(m_delete, &QToolButton::clicked, this, [remove = actions.onDelete] {
        if (remove)
            remove();
    });
    layout->addWidget(m_delete);

    if (!rule.enabled) {
        m_opacity = kOffOpacity;
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kOffOpacity);
        setGraphicsEffect(effect);
    }
}

void RuleRow::setMatches(int matches)
{
    if (matches == m_matches)
        return;
    m_matches = matches;
    m_waiting->setText(QString::number(matches) + QStringLiteral(" waiting"));
    m_waiting->setVisible(matches >= 1);
}

QString RuleRow::summaryText() const
{
    return m_summary->text();
}

void RuleRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillRounded(painter, QRectF(rect()), 12, palette().color(QPalette::WindowText), kFillOpacity);
}
