#include "Vantrello/library/DefaultRoots.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Format.h"

#include <QApplication>
#include <QLabel>

// Until the main window exists: one scan of the default roots and a window
// that shows how many files it found.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrello"));

    QLabel window(QStringLiteral("Scanning…"));
    window.setTextFormat(Qt::PlainText);
    window.setAlignment(Qt::AlignCenter);
    window.setWindowTitle(QStringLiteral("Vantrello"));
    window.resize(420, 160);
    window.show();

    const QStringList roots = defaultRoots();
    runInBackground(
        TaskPriority::UserInitiated, &window, [roots] { return scanRoots(roots).items.size(); },
        [&window](qsizetype count) {
            window.setText(formatGroupedInteger(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files")));
        });
    return app.exec();
}
