// The rename sheet in the running program, with its store, text index, hooks
// and main window live in a temporary home (HOME and the data folders point
// into it), driven as a user does: a selection, the selection bar's
// "Rename…", the sheet's own buttons. For each step: the time taken, the
// longest time the main thread went without serving its event loop (goal
// under 50 ms), and whether the sheet showed:
//   - opening the sheet for 3,000 selected photos, until it is painted, the
//     second after it while its suggestions go on, and the Pattern mode with
//     a few letters typed into its name; twice (first and second opening
//     after launch), then Cancel;
//   - 1,000 notes with the same text renamed to one name (numbered " 2" to
//     " 1000"): opening with their suggestions, "Rename 1000", and the
//     library following the new names (selection, texts, rescan); then
//     "Undo" and the same again, so the second run is measured too.
//
//   bench_rename            (offscreen unless QT_QPA_PLATFORM is set: under
//                            an X server, QT_QPA_PLATFORM=xcb)
#include "EventLoopMeter.h"
#include "TimedApplication.h"
#include "WindowBench.h"

#include "Vantrello/app/fileops/RenameSheet.h"
#include "Vantrello/app/library/SelectionBar.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWindow>

#include <cstdio>

namespace {

constexpr int kPhotos = 3'000;
constexpr int kNotes = 1'000;

// Counts the paints of a widget, to tell when the sheet was first drawn.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
    {
        widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

bool settled(LibraryStore &store)
{
    return QThreadPool::globalInstance()->activeThreadCount() == 0 && !store.isScanning()
        && !store.textIndex().isRunning() && !store.textIndex().isChoosingWork();
}

void waitUntilSettled(LibraryStore &store)
{
    settle(50);
    QElapsedTimer limit;
    limit.start();
    runUntil([&] { return (settled(store)) || limit.elapsed() > 120'000; });
}

MainWindow *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

QPushButton *renameButtonOfSelectionBar(MainWindow &window)
{
    for (SelectionBar *bar : window.findChildren<SelectionBar *>()) {
        if (!bar->isVisible())
            continue;
        for (QPushButton *button : bar->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Rename…"))
                return button;
        }
    }
    return nullptr;
}

// The figures since the meter and the application's event times were last
// reset; the event times start over.
void report(const char *what, qint64 ms, const StallMeter &meter, const char *note = "")
{
    std::printf("%-46s %6lld ms; longest main-thread gap %4lld ms (goal < 50)%s\n    %s\n", what, qlonglong(ms),
                qlonglong(meter.longest()), note, describeLongestEvents().constData());
}

void restart(StallMeter &meter)
{
    meter.reset();
    TimedApplication::instance()->reset();
}

// Selects `paths` in the folder's page and clicks "Rename…"; runs until the
// sheet is shown and painted (at most 20 s). Null when it never showed.
RenameSheet *openSheet(AppState &app, const QString &folder, const QStringList &paths, StallMeter &meter,
                       const char *what)
{
    app.setSidebar(SidebarItem::ofLocation(folder));
    app.setSelection(QSet<QString>(paths.cbegin(), paths.cend()));
    settle(500);
    MainWindow *window = mainWindow();
    QPushButton *button = window ? renameButtonOfSelectionBar(*window) : nullptr;
    if (!button) {
        std::printf("%s: no Rename… button\n", what);
        return nullptr;
    }
    restart(meter);
    QElapsedTimer clock;
    clock.start();
    button->click();
    auto *sheet = qobject_cast<RenameSheet *>(window->renameSheet());
    if (!sheet) {
        report(what, clock.elapsed(), meter, "; NO SHEET");
        return nullptr;
    }
    PaintCounter painted(sheet->rowsView()->viewport());
    runUntil([&] {
        return (sheet->windowHandle() && sheet->windowHandle()->isExposed() && painted.paints > 0)
            || clock.elapsed() > 20'000;
    });
    const bool shown = painted.paints > 0;
    report(what, clock.elapsed(), meter, shown ? "" : "; THE SHEET NEVER SHOWED");
    return shown ? sheet : nullptr;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QStringList writePhotos(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList paths;
    QImage image(64, 48, QImage::Format_RGB32);
    for (int i = 0; i < kPhotos; ++i) {
        image.fill(QColor::fromHsv(i % 360, 160, 200));
        QPainter(&image).drawText(4, 30, QString::number(i));
        const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        image.save(path, "JPEG", 60);
        paths.append(path);
    }
    return paths;
}

QString notePath(const QString &folder, int i)
{
    return folder + QStringLiteral("/note %1.txt").arg(i);
}

// Notes with the same text, so they all get the same suggested name.
QStringList writeNotes(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < kNotes; ++i) {
        const QString path = notePath(folder, i);
        writeFile(path, "Meeting notes\nThe quarterly planning, what was agreed and who does what next.\n");
        paths.append(path);
    }
    return paths;
}

// Opens the sheet for the photos, the second after it, the Pattern mode with
// a few letters typed, then Cancel; false when the sheet never showed.
bool photoSheetRound(AppState &app, LibraryStore &store, const QString &photos, const QStringList &photoPaths,
                     StallMeter &meter, const char *round)
{
    const QByteArray what = QByteArray("open the sheet for 3,000 photos (") + round + ")";
    RenameSheet *sheet = openSheet(app, photos, photoPaths, meter, what.constData());
    if (!sheet)
        return false;
    QElapsedTimer clock;
    clock.start();
    settle(1000);
    report("  and the second after it", clock.elapsed(), meter);
    // A new name for all of them, typed.
    restart(meter);
    clock.restart();
    sheet->modeButton(RenameSheet::Mode::pattern)->click();
    for (const QChar letter : QStringLiteral(" trip")) {
        sheet->baseNameField()->insert(letter);
        QCoreApplication::processEvents();
    }
    settle(200);
    report("  Pattern, \"trip\" typed after the name", clock.elapsed() - 200, meter);
    sheet->cancelButton()->click();
    waitUntilSettled(store);
    return true;
}

// Opens the sheet for the notes with their suggestions, renames them all to
// one name with the library following, and takes that back with Undo;
// false when the sheet never showed.
bool noteRenameRound(AppState &app, LibraryStore &store, const QString &notes, StallMeter &meter, const char *round)
{
    QStringList notePaths;
    for (int i = 0; i < kNotes; ++i)
        notePaths.append(notePath(notes, i));
    const QByteArray what = QByteArray("1,000 notes to one name (") + round + "): open";
    RenameSheet *sheet = openSheet(app, notes, notePaths, meter, what.constData());
    if (!sheet)
        return false;
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return !sheet->loadingSuggestions() || clock.elapsed() > 120'000; });
    QSet<QString> names;
    for (const QString &name : sheet->suggestions())
        names.insert(name);
    std::printf("  %lld suggestions, %lld different\n", qlonglong(sheet->suggestions().size()),
                qlonglong(names.size()));
    report("  with the suggestions", clock.elapsed(), meter);

    restart(meter);
    clock.restart();
    sheet->renameButton()->click();
    runUntil([&] { return sheet->isRenamed() || clock.elapsed() > 120'000; });
    report("  Rename 1000", clock.elapsed(), meter);
    waitUntilSettled(store);
    report("  and the library following", clock.elapsed(), meter);
    std::printf("  %lld renamed files selected\n", qlonglong(app.selection().size()));

    restart(meter);
    clock.restart();
    sheet->undoButton()->click();
    runUntil([&] { return !mainWindow() || !mainWindow()->renameSheet() || clock.elapsed() > 120'000; });
    waitUntilSettled(store);
    report("  Undo and the library following", clock.elapsed(), meter);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    prepareWindowBench(home.path());
    TimedApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrello"));

    const QString photos = home.path() + QStringLiteral("/Documents/Photos");
    const QString notes = home.path() + QStringLiteral("/Documents/Notes");
    const QStringList photoPaths = writePhotos(photos);
    writeNotes(notes);

    Defaults &defaults = Defaults::shared();
    defaults.setValue(QStringLiteral("roots"), QJsonArray{home.path() + QStringLiteral("/Documents")});
    defaults.setValue(QStringLiteral("onboarded"), true);
    defaults.setValue(QStringLiteral("ocrEnabled"), false);
    LibraryStore &store = LibraryStore::shared();
    AppState &app = AppState::shared();
    Application application(store, app);
    QElapsedTimer clock;
    clock.start();
    application.start();
    settle(200);
    runUntil([&] { return store.lastScan().has_value(); });
    waitUntilSettled(store);
    std::printf("library: %lld records, %lld texts read, in %.1f s; platform %s\n\n",
                qlonglong(store.snapshot().items().size()), qlonglong(store.textIndex().texts().size()),
                double(clock.elapsed()) / 1000.0, qPrintable(QGuiApplication::platformName()));

    StallMeter meter;
    int notShown = 0;
    for (const char *round : {"first", "second"})
        notShown += !photoSheetRound(app, store, photos, photoPaths, meter, round);
    for (const char *round : {"first", "second"})
        notShown += !noteRenameRound(app, store, notes, meter, round);
    std::printf("\nsheets that never showed: %d of 4\n", notShown);
    return 0;
}
