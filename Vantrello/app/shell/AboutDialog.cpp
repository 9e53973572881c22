/*
 * Builds and opens the About dialog: icon, name and version on top, then the folders the program
 * uses, then a Close button. The paths go through one helper that shortens them for display and
 * makes them selectable by mouse and keyboard. The dialog is created anew on each call and deletes
 * itself when closed.
 */
#include "Vantrello/app/shell/AboutDialog.h"

#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/BuildConfig.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/Format.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 64;

QLabel *pathLabel(const QString &path, QWidget *parent)
{
    auto *label = new QLabel(abbreviateHome(path), parent);
    // Left to detect the format itself, a label could take a path with tags in its name for rich
    // text and show it changed.
    label->setTextFormat(Qt::PlainText);
    // Setting these flags also changes the label's focus policy, so the policy wanted here has to
    // be set after them.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setToolTip(path);
    // Reached by Tab as well, so that the keyboard can select and copy it
    // too; a label draws no focus of its own.
    label->setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(label);
    return label;
}

} // namespace

// Returns while the dialog is still open. The pointer is valid just until the dialog closes, so a
// caller that keeps it needs a guarded pointer such as QPointer, and must not rely on it
// afterwards.
QDialog *showAboutDialog(QWidget *parent, const QString &settingsPath, const QString &textCachePath)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("aboutDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("About Vantrello"));
    auto *layout = new QVBoxLayout(dialog);
    layout->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    auto *icon = new QLabel(dialog);
    icon->setPixmap(appIcon().pixmap(kIconSize, kIconSize));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *name = new QLabel(QStringLiteral("Vantrello"), dialog);
    QFont nameFont = name->font();
    // Relative to the font in use: 10 points become 15.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    nameFont.setBold(true);
    name->setFont(nameFont);
    titles->addWidget(name);
    // The macro has to expand to a string literal, since QStringLiteral works on it at compile
    // time.
    auto *version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(VANTRELLO_VERSION)), dialog);
    version->setObjectName(QStringLiteral("version"));
    setTextTone(version, TextTone::secondary);
    titles->addWidget(version);
    // Takes up the spare height beside the icon, so name and version stay together at the top.
    titles->addStretch();
    header->addLayout(titles, 1);
    layout->addLayout(header);

    auto *folders = new QFormLayout;
    folders->setLabelAlignment(Qt::AlignRight);
    folders->addRow(QStringLiteral("Data:"), pathLabel(dataFolderPath(), dialog));
    // The settings path names a file, so its folder is shown: "/a/b/settings.ini" appears as
    // "/a/b". The text cache path below is shown as given.
    folders->addRow(QStringLiteral("Settings:"), pathLabel(QFileInfo(settingsPath).path(), dialog));
    folders->addRow(QStringLiteral("Text cache:"), pathLabel(textCachePath, dialog));
    layout->addLayout(folders);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // A Close button has the reject role, so clicking it emits rejected; reject then closes the
    // dialog, which also deletes it.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The dialog's only button is its default, which looks the same with the
    // focus or without.
    FocusRing::attach(buttons->button(QDialogButtonBox::Close));
    layout->addWidget(buttons);

    // Unlike exec, open does not wait in an event loop of its own; the dialog is modal to its
    // parent window.
    dialog->open();
    return dialog;
}
