#pragma once

#include "app/ViewsFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMessageBox>

// Real files in the temporary home with records that match them, for the
// clean-up, duplicates and storage pages.
class CleanupPagesFixture : public ViewsFixture
{
protected:
    // Writes the file and returns its record (size = its length).
    FileItem file(const QString &relativePath, const QByteArray &bytes,
                  FileCategory category = FileCategory::documents)
    {
        m_home.createFile(relativePath, bytes);
        return FileItem(fields(relativePath, category, bytes.size()));
    }

    QString trashFolder() const { return m_home.filePath(QStringLiteral(".local/share/Trash/files")); }
    bool inTrash(const QString &name) const { return QFile::exists(trashFolder() + QLatin1Char('/') + name); }

    template <typename Widget = QLabel>
    static Widget *named(QWidget *root, const QString &objectName)
    {
        return root->findChild<Widget *>(objectName);
    }

    // The visible button with exactly this text below `root`.
    static QAbstractButton *button(QWidget *root, const QString &text)
    {
        for (QAbstractButton *candidate : root->findChildren<QAbstractButton *>()) {
            if (candidate->text() == text && candidate->isVisibleTo(root))
                return candidate;
        }
        return nullptr;
    }

    static void answer(QMessageBox *box, bool confirm)
    {
        ASSERT_NE(box, nullptr);
        QAbstractButton *choice = confirm ? box->findChild<QAbstractButton *>(QStringLiteral("confirmMove"))
                                          : box->button(QMessageBox::Cancel);
        ASSERT_NE(choice, nullptr);
        choice->click();
    }
};
