#include "Vantrello/app/desktop/UpdateAlertPresenter.h"

#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/desktop/UpdateChecker.h"

#include <QApplication>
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

bool sheetIsOpen()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

// Watches windows go (a closed sheet or menu is hidden first) and looks
// again a turn later, when the modal state has settled; goes once it ran
// `then`.
class SheetWatch : public QObject
{
public:
    // A child of the application: it goes with it if no moment comes.
    explicit SheetWatch(std::function<void()> then)
        : QObject(qApp)
        , m_then(std::move(then))
    {
        qApp->installEventFilter(this);
        lookLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            lookLater();
        return false;
    }

private:
    void lookLater()
    {
        if (m_looking)
            return;
        m_looking = true;
        QMetaObject::invokeMethod(this, &SheetWatch::look, Qt::QueuedConnection);
    }

    void look()
    {
        m_looking = false;
        if (sheetIsOpen())
            return;
        qApp->removeEventFilter(this);
        deleteLater();
        m_then();
    }

    std::function<void()> m_then;
    bool m_looking = false;
};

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

void whenNoSheetIsOpen(std::function<void()> then)
{
    new SheetWatch(std::move(then));
}
