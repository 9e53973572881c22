/*
 * Builds one row from a rule and wires its switch, Edit and delete controls to the callbacks it
 * was given. The rule is read only during construction; afterwards the waiting count alone can be
 * changed, through setMatches. A new name, destination or enabled state therefore needs a new row.
 */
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

    auto *enabledSwitch = new QCheckBox(this);
    enabledSwitch->setObjectName(QStringLiteral("ruleSwitch"));
    enabledSwitch->setChecked(rule.enabled);
    enabledSwitch->setAccessibleName(rule.name);
    // Connected after setChecked, so showing the rule's initial state is not reported as a change.
    // The callback is copied into the lambda and may be empty.
    connect(enabledSwitch, &QCheckBox::toggled, this, [set = actions.setEnabled](bool on) {
        if (set)
            set(on);
    });
    layout->addWidget(enabledSwitch);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel *name = plainLabel(rule.name, this, QStringLiteral("ruleName"));
    scaleFont(name, 1.0, true);
    column->addWidget(name);
    // Shortened in the middle, so the start of the conditions and the end of the destination both
    // stay readable.
    auto *summary = new ElidedLabel(rule.summary() + QStringLiteral("  →  ") + shownDestination(rule.destination),
                                    Qt::ElideMiddle, this);
    summary->setObjectName(QStringLiteral("ruleSummary"));
    summary->setFont(scaledFont(summary->font(), captionScale));
    setTextTone(summary, TextTone::secondary);
    column->addWidget(summary);
    layout->addLayout(column, 1);

    m_waiting = plainLabel(QString(), this, QStringLiteral("ruleWaiting"));
    m_waiting->setFont(scaledFont(m_waiting->font(), captionScale));
    setTextTone(m_waiting, TextTone::secondary);
    layout->addWidget(m_waiting);
    // m_matches starts at -1, so even a first count of 0 gets past the equality check and hides
    // the label.
    setMatches(matches);
    auto *editButton = new QPushButton(QStringLiteral("Edit"), this);
    editButton->setObjectName(QStringLiteral("ruleEdit"));
    connect(editButton, &QPushButton::clicked, this, [edit = actions.onEdit] {
        if (edit)
            edit();
    });
    layout->addWidget(editButton);
    auto *deleteButton = new QToolButton(this);
    deleteButton->setObjectName(QStringLiteral("ruleDelete"));
    deleteButton->setAutoRaise(true);
    deleteButton->setIcon(symbolIcon(QStringLiteral("trash"), QColor(Qt::red)));
    deleteButton->setToolTip(QStringLiteral("Delete rule"));
    deleteButton->setAccessibleName(QStringLiteral("Delete rule"));
    connect(deleteButton, &QToolButton::clicked, this, [remove = actions.onDelete] {
        if (remove)
            remove();
    });
    layout->addWidget(deleteButton);

    if (!rule.enabled) {
        // Kept for drawnOpacity(); the effect below does the fading, for the row and its children
        // together. An enabled row gets no effect at all.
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
    // A count of 3 reads "3 waiting"; at 0 the label disappears and the layout gives its room to
    // the text column.
    m_waiting->setVisible(matches >= 1);
}

void RuleRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The fill is the text colour at 4.5 percent opacity, so it follows the palette in light and
    // dark themes.
    fillRounded(painter, QRectF(rect()), 12, palette().color(QPalette::WindowText), kFillOpacity);
}
