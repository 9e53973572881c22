/*
 * Lays out a symbol beside a message and its buttons, over a rounded orange tint. The constructor
 * reads the problem's kind once: missing permission gets the lock and the settings button, any
 * other kind gets the cloud and "Rescan" alone. A different problem therefore takes a new banner.
 */
#include "Vantrello/app/library/ProblemBanner.h"

#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kOrange(255, 149, 0);

} // namespace

ProblemBanner::ProblemBanner(const FolderProblem &problem, const QString &rootPath, LibraryStore &store,
                             QWidget *parent)
    : QFrame(parent), m_problem(problem)
{
    setObjectName(QStringLiteral("problemBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    const bool locked = problem.kind == FolderProblem::Kind::noPermission;
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("problemSymbol"));
    const QString symbol = locked ? QStringLiteral("lock.fill") : QStringLiteral("icloud.and.arrow.down");
    // The label holds just a picture, so the symbol's name is kept as a property that can be read
    // back.
    icon->setProperty("symbol", symbol);
    icon->setPixmap(symbolIcon(symbol, kOrange).pixmap(22, 22));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    auto *message = new QLabel(problem.message(), this);
    message->setObjectName(QStringLiteral("problemMessage"));
    // Plain text shows a "<" in the message as it is, instead of letting the label guess at
    // markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    column->addWidget(message);
    auto *buttons = new QHBoxLayout;
    if (locked) {
        auto *settings = new QPushButton(QStringLiteral("Open Privacy Settings"), this);
        settings->setDefault(true);
        FocusRing::attach(settings);
        // The path is captured by value because the constructor's reference may be gone by the
        // time of the click.
        connect(settings, &QPushButton::clicked, this, [rootPath] { showItemProperties(rootPath); });
        buttons->addWidget(settings);
    }
    auto *rescan = new QPushButton(QStringLiteral("Rescan"), this);
    connect(rescan, &QPushButton::clicked, &store, &LibraryStore::refresh);
    buttons->addWidget(rescan);
    buttons->addStretch();
    column->addLayout(buttons);
    row->addLayout(column, 1);
}

void ProblemBanner::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The tint goes down first, so that the frame's own painting lies on top of it.
    fillRounded(painter, QRectF(rect()), 12, kOrange, 0.12);
    QFrame::paintEvent(event);
}
