#include "Vantrello/app/desktop/UpdateAlertPresenter.h"

#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/desktop/UpdateChecker.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// A short alert ("You're up to date") would otherwise be narrower than a
// title bar needs for "Vantrello" and its buttons.
constexpr int kMinimumWidth = 380;
// Each button's place in the alert's list (the box orders them its own way).
constexpr char kButtonIndex[] = "updateAlertButton";

} // namespace

std::unique_ptr<QMessageBox> updateAlertBox(const UpdateAlert &alert)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QStringLiteral("Vantrello"));
    box->setWindowIcon(appIcon());
    box->setTextFormat(Qt::PlainText);
    box->setText(alert.message);
    box->setInformativeText(alert.informative);
    // Release notes come from the network: shown as plain text only.
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    if (alert.style == UpdateAlert::Style::warning)
        box->setIcon(QMessageBox::Warning);
    else
        box->setIconPixmap(appIcon().pixmap(64, 64));
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        QPushButton *button = box->addButton(alert.buttons[i], QMessageBox::AcceptRole);
        button->setProperty(kButtonIndex, int(i));
        if (i == 0)
            box->setDefaultButton(button);
    }
    // QMessageBox sizes itself from its texts and ignores a minimum width;
    // a spacer across its grid holds it open.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(kMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    return box;
}

int presentUpdateAlert(const UpdateAlert &alert)
{
    const std::unique_ptr<QMessageBox> box = updateAlertBox(alert);
    box->show();
    box->raise();
    box->activateWindow();
    box->exec();
    // Closed without a button (Escape, the window's close box): the last
    // button, which changes nothing.
    const QAbstractButton *clicked = box->clickedButton();
    const QVariant index = clicked ? clicked->property(kButtonIndex) : QVariant();
    return index.isValid() ? index.toInt() : static_cast<int>(alert.buttons.size()) - 1;
}
