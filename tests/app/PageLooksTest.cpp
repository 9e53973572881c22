// Every page of the main window at the window's smallest size and at its
// usual size, in a light and a dark palette: nothing runs wider than the
// page, no label is cut, every label's text reads against what is behind it.
// Each page is also written as screenshots/page-<name>-<size>-<palette>.png
// next to the test program, for reviewers to look at.
#include "app/PaletteScreenshots.h"
#include "app/ViewsFixture.h"

#include "Vantrello/app/desktop/OnboardingSheet.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/app/desktop/SettingsWindow.h"
#include "Vantrello/app/library/FileCollectionModel.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/app/shell/SidebarView.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/desktop/UpdateChecker.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <map>

namespace {

using Kind = SidebarItem::Kind;

// The colours of KDE's Breeze and Breeze Dark, set in full so that the test
// does not depend on the palette of the machine that runs it. Their
// placeholder colours are those of a palette that leaves the role dark.
QPalette breezePalette(bool dark)
{
    const auto colour = [](const char *light, const char *dark2, bool isDark) {
        return QColor(QLatin1String(isDark ? dark2 : light));
    };
    const QColor window = colour("#eff0f1", "#31363b", dark);
    const QColor text = colour("#232629", "#eff0f1", dark);
    const QColor base = colour("#ffffff", "#232629", dark);
    const QColor button = colour("#fcfcfc", "#31363b", dark);
    // The constructor takes window text, button, light, dark, mid, text, bright text, base and
    // window, in that order. The three shades between button and text are derived from the button
    // colour, so they follow the light or dark choice by themselves.
    QPalette palette(text, button, button.lighter(150), button.darker(130), button.darker(115), text,
                     QColor(Qt::white), base, window);
    palette.setColor(QPalette::AlternateBase, colour("#f7f7f7", "#2c3034", dark));
    palette.setColor(QPalette::Highlight, QColor(QStringLiteral("#3daee9")));
    palette.setColor(QPalette::HighlightedText, colour("#ffffff", "#eff0f1", dark));
    palette.setColor(QPalette::Link, colour("#2980b9", "#1d99f3", dark));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    // The dark value is close to the dark base: #3b3f43 on #232629 is a contrast of about 1.4 to
    // 1. A label that paints its text in this role unchanged therefore shows up in the contrast
    // check.
    palette.setColor(QPalette::PlaceholderText, colour("#8c8f91", "#3b3f43", dark));
    // These come after the general colours because the constructor fills all colour groups alike;
    // here the disabled group alone is given its own text.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colour("#a0a2a4", "#6e7175", dark));
    palette.setColor(QPalette::Disabled, QPalette::Text, colour("#a0a2a4", "#6e7175", dark));
    return palette;
}

// The colour most pixels of `rect` have: what the text stands on.
QColor backgroundIn(const QImage &image, const QRect &rect)
{
    // Counting pixels works because the strokes of a text cover less of its rectangle than the
    // ground does, and smoothed edges spread over many colours with small counts.
    std::map<QRgb, int> counts;
    // QImage::pixel() must not be asked for a point outside the image, so a rectangle that sticks
    // out is clipped first. If nothing remains, the loops do not run and the result is black.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb most = 0;
    int best = -1;
    for (const auto &[rgb, count] : counts) {
        // The map is ordered by colour value and the comparison is strict, so of two equally
        // frequent colours the one with the lower value wins, and repeated runs give the same
        // answer.
        if (count > best) {
            best = count;
            most = rgb;
        }
    }
    return QColor::fromRgb(most);
}

// A colour as it shows over an opaque background.
QColor over(const QColor &colour, const QColor &background)
{
    // Black at an alpha of 0.6 over white gives 0 * 0.6 + 1 * 0.4 = 0.4 in each channel, which is
    // #666666. An opaque colour comes back unchanged.
    const qreal a = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a),
                            colour.greenF() * a + background.greenF() * (1 - a),
                            colour.blueF() * a + background.blueF() * (1 - a));
}

// Adds a main window and a palette to the views fixture. A test fills the library first, then sets
// the palette, then asks for window(), because the window is built from the store and the app
// state and starts in the palette of that moment.
class PageLooks : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        // The palette belongs to the whole application, so the one in force before the test is
        // kept and put back in TearDown().
        m_savedPalette = QApplication::palette();
    }

    void destroyViews() override
    {
        // The window was built on the store and the app state, so it goes before the base class
        // continues with its own views.
        m_window.reset();
        ViewsFixture::destroyViews();
    }

    void TearDown() override
    {
        ViewsFixture::TearDown();
        setSessionPalette(m_savedPalette);
    }

    // Files of every kind, downloads from several places, names long and
    // short, and a folder with many subfolders.
    void library()
    {
        QList<FileItem> items;
        // Only the path, category and size are required. A source sets both the download link and
        // the source name, so the two agree; without one, both stay as fields() made them.
        const auto add = [&](const QString &path, FileCategory category, qint64 size, const QString &source = {},
                             bool screenshot = false, const QStringList &tags = {}) {
            FileItem::Fields file = fields(path, category, size);
            if (!source.isEmpty()) {
                file.whereFrom = {QStringLiteral("https://") + source + QStringLiteral("/f/") + file.name};
                file.sourceName = source;
            }
            file.isScreenshot = screenshot;
            file.tags = tags;
            items.append(FileItem(file));
        };
        add(QStringLiteral("Downloads/IMG_20260820_183000.jpg"), FileCategory::images, 2'400'000,
            QStringLiteral("photos.example.com"));
        add(QStringLiteral("Downloads/Screenshot 2026-03-02 at 10.15.32.png"), FileCategory::images, 537'000, {},
            true);
        add(QStringLiteral("Downloads/invoice-march.pdf"), FileCategory::documents, 88'000,
            QStringLiteral("mail.example.com"), false, {QStringLiteral("Receipts")});
        // Long enough to run into the edges of rows and tiles in the smallest window, which is
        // where cut labels and sideways scrolling would appear.
        add(QStringLiteral("Downloads/The annual report of the society for very long file names 2026.pdf"),
            FileCategory::documents, 1'200'000, QStringLiteral("reports.example.org"));
        add(QStringLiteral("Downloads/setup-tool-2.4.1-x86_64.AppImage"), FileCategory::apps, 48'000'000,
            QStringLiteral("downloads.example.net"));
        add(QStringLiteral("Downloads/archive.zip"), FileCategory::archives, 12'000);
        // Adding i to the size gives the thirty screenshots sizes from 100,001 to 100,030 bytes,
        // no two alike.
        for (int i = 1; i <= 30; ++i)
            add(QStringLiteral("Downloads/Screenshot %1.png").arg(i), FileCategory::images, 100'000 + i, {}, true);
        // The number is padded to two digits, so 7 becomes "Project 07". Each project holds one
        // file, and the sizes run from 3,000 to 120,000 bytes.
        for (int i = 1; i <= 40; ++i)
            add(QStringLiteral("Documents/Project %1/notes.txt").arg(i, 2, 10, QLatin1Char('0')),
                FileCategory::documents, 3'000 * i);
        add(QStringLiteral("Documents/main.cpp"), FileCategory::code, 4'000);
        add(QStringLiteral("Documents/song.mp3"), FileCategory::music, 5'000'000);
        add(QStringLiteral("Documents/trip.mp4"), FileCategory::videos, 700'000'000);
        add(QStringLiteral("Documents/empty.txt"), FileCategory::documents, 0);
        makeLibraryOf(items);
    }

    MainWindow &window()
    {
        // Made at the first call and kept until m_window is reset. The store and the app state are
        // dereferenced here, so the library has to be made before.
        if (!m_window) {
            m_window = std::make_unique<MainWindow>(*m_store, *m_app);
            m_window->show();
        }
        return *m_window;
    }

    // The pages the sidebar leads to, with the names of their screenshots.
    QList<std::pair<QString, SidebarItem>> pages() const
    {
        // The names do more than label pictures: showPage() switches to the list view for those
        // ending in "-table", which is why documents and sources appear twice with the same item.
        // The tag is the one library() gives to the invoice; without it that page would have no
        // file.
        return {
            {QStringLiteral("home"), SidebarItem::of(Kind::home)},
            {QStringLiteral("recents"), SidebarItem::of(Kind::recents)},
            {QStringLiteral("sources"), SidebarItem::of(Kind::sources)},
            {QStringLiteral("screenshots"), SidebarItem::of(Kind::screenshots)},
            {QStringLiteral("large"), SidebarItem::of(Kind::large)},
            {QStringLiteral("never-opened"), SidebarItem::of(Kind::neverOpened)},
            {QStringLiteral("documents"), SidebarItem::ofCategory(FileCategory::documents)},
            {QStringLiteral("documents-table"), SidebarItem::ofCategory(FileCategory::documents)},
            {QStringLiteral("sources-table"), SidebarItem::of(Kind::sources)},
            {QStringLiteral("tag"), SidebarItem::ofTag(QStringLiteral("Receipts"))},
            {QStringLiteral("folder"), SidebarItem::ofLocation(m_roots[0])},
            {QStringLiteral("ask"), SidebarItem::of(Kind::ask)},
            {QStringLiteral("cleanup"), SidebarItem::of(Kind::cleanup)},
            {QStringLiteral("duplicates"), SidebarItem::of(Kind::duplicates)},
            {QStringLiteral("storage"), SidebarItem::of(Kind::storage)},
            {QStringLiteral("auto-sort"), SidebarItem::of(Kind::autoSort)},
        };
    }

    // Shows the page in the window at `size`, lets it lay itself out, and
    // writes its screenshot.
    QWidget *showPage(const QString &name, const SidebarItem &item, QSize size, const QString &paletteName)
    {
        MainWindow &main = window();
        main.resize(size);
        // Set for every page and not just for tables, because the app state keeps the mode: after
        // "documents-table" the next page would otherwise still be a list.
        m_app->setViewMode(name.endsWith(QLatin1String("-table")) ? ViewMode::list : ViewMode::grid);
        m_app->setSidebar(item);
        // Read after the sidebar has changed, since it is the router's current page that is
        // wanted; the caller checks it for null.
        QWidget *page = main.router()->currentPage();
        // An ASSERT would not compile here, because it returns without a value and this method
        // returns the page. A page that does not settle is reported and still photographed.
        EXPECT_TRUE(filledIn(&main)) << name.toStdString();
        // Layout requests wait as posted events, so they are delivered before the grab; otherwise
        // the picture could show the sizes from before the resize.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        grabTo(&main, QStringLiteral("page-%1-%2x%3-%4").arg(name).arg(size.width()).arg(size.height()).arg(paletteName));
        return page;
    }

    // Until nothing is left for the window to fill in: pages fill in from
    // background work (listings, counts, pictures), whose results may start
    // more of it.
    static bool filledIn(QWidget *window)
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        for (int round = 0; round < 20; ++round) {
            // Both waits have to succeed: the thread pool runs dry, then the window is drawn with
            // its pictures. Either one failing ends the whole wait at once.
            if (!waitFor([pool] { return pool->activeThreadCount() == 0; }) || !drawnWithPictures(window))
                return false;
            QApplication::processEvents();
            // Handling events delivers finished results, and those may queue new jobs. Only a
            // window still idle after that counts as filled in; otherwise another round starts, up
            // to twenty, so endless work ends in false and not in a hang.
            if (pool->activeThreadCount() == 0 && ThumbnailLoader::shared().pendingCount() == 0)
                return true;
        }
        return false;
    }

    // Every label of `scope` shows its text whole (one-line labels that do
    // not cut their text themselves) and reads against what is behind it in
    // `image`, the grab of `top`.
    static void checkLabels(QWidget &top, QWidget *scope, const QImage &image, const std::string &where)
    {
        for (QLabel *label : scope->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty() || !label->isEnabled())
                continue;
            // The visible region leaves out what a scroll area or a parent clips away. A label
            // scrolled out of view, or with less than 4 pixels showing, has too little ground to
            // measure and is skipped.
            const QRect visible = label->visibleRegion().boundingRect();
            if (visible.width() < 4 || visible.height() < 4)
                continue;
            const std::string what = where + ": \"" + label->text().left(40).toStdString() + "\"";
            // The width is compared only where the text is drawn as it stands on one line. Wrapped
            // text may be narrower, an Ignored size policy marks labels that shorten their own
            // text, markup is not drawn letter for letter, and a line break would have two lines
            // measured as one. A label left at Qt's default AutoText is passed over here but still
            // gets the contrast check.
            if (!label->wordWrap() && label->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored
                && label->textFormat() == Qt::PlainText && !label->text().contains(QLatin1Char('\n'))) {
                // One pixel of slack allows for rounding in the font measurements.
                EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()) - 1)
                    << what << " is cut";
            }
            // The visible part is in the label's own coordinates while the image starts at the
            // corner of `top`, so it is moved there. `image` must therefore be a grab of `top` and
            // not of `scope`.
            const QRect inTop(label->mapTo(&top, visible.topLeft()), visible.size());
            const QColor background = backgroundIn(image, inTop);
            // The text colour comes from the palette, because smoothed letters may hold few pixels
            // of the pure colour. It can be translucent, so it is first laid over the measured
            // background. The active group is named outright, so the result does not depend on
            // which window has the focus.
            const QColor ink = over(label->palette().color(QPalette::Active, label->foregroundRole()), background);
            // A label without the property gives an empty string and is held to the secondary
            // limit, as is one with another tone.
            const bool tertiary = label->property("textTone").toString() == QLatin1String("tertiary");
            EXPECT_GE(contrastRatio(ink, background),
                      minimumContrast(tertiary ? TextTone::tertiary : TextTone::secondary))
                << what << " " << ink.name().toStdString() << " on " << background.name().toStdString();
        }
    }

    // Writes `widget` as screenshots/<name>.png next to the test program.
    static QImage grabTo(QWidget *widget, const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        // The grab has the widget's top left corner as its origin, which checkLabels() relies on.
        // It is also returned, so that a caller can measure the same picture that was saved.
        const QImage image = widget->grab().toImage();
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    // Null until window() is first called, and again after each reset.
    std::unique_ptr<MainWindow> m_window;
    QPalette m_savedPalette;
};

TEST_F(PageLooks, EveryPageFitsTheSmallestWindowAndReadsInLightAndDarkPalettes)
{
    library();
    for (bool dark : {false, true}) {
        // A new window in each palette, as the program starts in one.
        m_window.reset();
        // Has to come between the reset and the next window(), which showPage() calls, so that the
        // new window is built in this palette and does not merely switch to it.
        setSessionPalette(breezePalette(dark));
        const QString paletteName = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Two palettes, two sizes and sixteen pages make 64 rounds. One window serves both sizes,
        // so the pages are also laid out again after growing from 940 to 1240 wide.
        for (const QSize size : {QSize(940, 600), QSize(1240, 800)}) {
            for (const auto &[name, item] : pages()) {
                const std::string where = (name + QLatin1Char(' ') + paletteName + QLatin1Char(' ')
                                           + QString::number(size.width())).toStdString();
                QWidget *page = showPage(name, item, size, paletteName);
                ASSERT_NE(page, nullptr) << where;
                // showPage() returns the page and not its picture, so the window is grabbed once
                // more for the contrast checks of the sidebar and the page.
                const QImage image = window().grab().toImage();
                checkLabels(window(), window().sidebar(), image, where + " sidebar");

                // Nothing wider than the page: a page scrolls up and down only
                // (the strips, which never scroll up and down, are made to
                // scroll sideways).
                for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>()) {
                    if (!area->isVisible() || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                        continue;
                    const std::string which = where + ": " + area->metaObject()->className() + " "
                                              + area->objectName().toStdString();
                    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << which << " scrolls sideways";
                    // The scroll bar alone does not tell everything: an area whose horizontal bar
                    // is switched off shows none even when its content is too wide. Comparing the
                    // content with the viewport finds that case.
                    if (auto *scroll = qobject_cast<QScrollArea *>(area); scroll && scroll->widget()) {
                        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << which << " is cut";
                    }
                }

                // A file table never cuts its dates: the other columns give
                // up their room first.
                for (QTableView *table : page->findChildren<QTableView *>(QStringLiteral("fileTable"))) {
                    if (!table->isVisible())
                        continue;
                    const int column = FileCollectionModel::ModifiedColumn;
                    EXPECT_FALSE(table->isColumnHidden(column)) << where;
                    // Twenty rows at most, and fewer when the model is shorter; an empty table
                    // passes without a look at any date.
                    for (int row = 0; row < std::min(table->model()->rowCount(), 20); ++row) {
                        const QString date = table->model()->index(row, column).data().toString();
                        // The 8 pixels stand for the room a cell keeps around its text: a date 100
                        // pixels wide needs a column of at least 108.
                        EXPECT_GE(table->columnWidth(column), table->fontMetrics().horizontalAdvance(date) + 8)
                            << where << ": " << date.toStdString() << " is cut";
                    }
                }

                checkLabels(window(), page, image, where);
            }
        }
    }
}

TEST_F(PageLooks, SettingsAndOnboardingReadInLightAndDarkPalettes)
{
    library();
    UpdateChecker::Environment environment;
    environment.version = QStringLiteral("2.1");
    environment.build = 40;
    environment.feed = [] { return QUrl(); };
    environment.presentAlert = [](const UpdateAlert &) { return 1; };
    environment.openLink = [](const QUrl &) {};
    UpdateChecker updates(*m_defaults, environment);
    SettingsWindow::Hooks hooks = SettingsWindow::programHooks();
    hooks.askNotifications = [](QObject *, std::function<void(bool)>) {};
    hooks.scheduleReminder = [] {};
    hooks.loginItemEnabled = [] { return false; };
    hooks.setLoginItem = [](bool) { return std::optional<QString>(); };
    for (bool dark : {false, true}) {
        setSessionPalette(breezePalette(dark));
        const QString paletteName = dark ? QStringLiteral("dark") : QStringLiteral("light");
        {
            // The braces around this end the settings window before the onboarding sheet is made,
            // so only one of them exists at a time.
            SettingsWindow settings(*m_store, *m_app, updates, *m_defaults, hooks);
            settings.show();
            auto *tabs = settings.findChild<QTabWidget *>();
            ASSERT_NE(tabs, nullptr);
            for (int tab = 0; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                QApplication::processEvents();
                const QString name = QStringLiteral("settings-%1-%2").arg(tab).arg(paletteName);
                // The picture is of the whole settings window although only the current tab's
                // labels are checked, because label positions are worked out from the window's
                // corner.
                checkLabels(settings, tabs->currentWidget(), grabTo(&settings, name), name.toStdString());
            }
        }
        // No server: the longest model line the sheet shows.
        LocalModel noModel{QStringList()};
        // Declared before the sheet that is given it, so it is destroyed after the sheet.
        noModel.check();
        OnboardingSheet sheet(*m_store, *m_defaults, hooks, noModel, [] {});
        sheet.show();
        // The sheet shows one step at a time, and the click at the end of a round leads to the
        // next. Events are handled first so that the new step is laid out before it is measured.
        for (int step = 0; step < 3; ++step) {
            QApplication::processEvents();
            const QString name = QStringLiteral("onboarding-%1-%2").arg(step).arg(paletteName);
            checkLabels(sheet, &sheet, grabTo(&sheet, name), name.toStdString());
            // No empty band at the foot of a step: what the content leaves
            // free is shared above and below it.
            QWidget *page = sheet.findChild<QStackedWidget *>()->currentWidget();
            // Starts as a null rectangle, and uniting that with a child's geometry gives just the
            // child's. The page's corner therefore does not count as content.
            QRect content;
            // A geometry is relative to the parent, so only direct children share the page's
            // coordinates; those nested deeper would be added in the wrong place.
            for (QWidget *child : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (child->isVisible())
                    content |= child->geometry();
            }
            const int above = content.top();
            // QRect::bottom() is the last row inside, so this is one more than the free rows: on a
            // page 500 high, content from 50 with a height of 400 gives 50 above and 51 below. The
            // limit of 40 absorbs that.
            const int below = page->height() - content.bottom();
            EXPECT_LE(std::abs(above - below), 40) << name.toStdString() << " " << above << " above, " << below
                                                   << " below";
            // No click on the third step, since the loop has no further step to measure.
            if (step < 2)
                QTest::mouseClick(sheet.primaryButton(), Qt::LeftButton);
        }
    }
}

TEST_F(PageLooks, SelectingManyFilesKeepsThePanelsAndTheSummaryWhole)
{
    QList<FileItem> items;
    // The size is chosen for the summary: 1500 files of 4,066 bytes are 6,099,000 bytes, shown as
    // 6.1 MB when a megabyte is a million bytes.
    for (int i = 0; i < 1500; ++i)
        items.append(FileItem(fields(QStringLiteral("Documents/file %1.txt").arg(i), FileCategory::documents, 4066)));
    makeLibraryOf(items);
    m_app->setShowInspector(true);
    MainWindow &main = window();
    main.resize(940, 600);
    m_app->setSidebar(SidebarItem::ofCategory(FileCategory::documents));
    QApplication::processEvents();
    auto *splitter = main.findChild<QSplitter *>();
    ASSERT_NE(splitter, nullptr);
    // Taken with the inspector open and the page laid out, but before anything is selected, so a
    // later difference can come only from the selection.
    const QList<int> before = splitter->sizes();

    QSet<QString> all;
    for (const FileItem &item : items)
        all.insert(item.path());
    m_app->setSelection(all);
    QApplication::processEvents();
    auto *summary = main.findChild<QLabel *>(QStringLiteral("selectionSummary"));
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->text(), QStringLiteral("1500 selected · 6.1 MB"));
    EXPECT_GE(summary->width(), summary->fontMetrics().horizontalAdvance(summary->text()));
    // The sidebar and the inspector keep their widths: the bar folds its
    // buttons into "More" instead of widening the page.
    EXPECT_EQ(splitter->sizes(), before);
    auto *more = main.findChild<QToolButton *>(QStringLiteral("moreActions"));
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->isVisible());
    QStringList folded;
    for (QAction *action : more->menu()->actions())
        folded.append(action->text());
    // Which buttons fold depends on the room left, so just this one is required; the message lists
    // what was folded.
    EXPECT_TRUE(folded.contains(QStringLiteral("Move to Trash"))) << folded.join(QLatin1Char(',')).toStdString();
}

TEST_F(PageLooks, TheMinimalLookKeepsSelectedTextReadableInADarkPalette)
{
    library();
    setSessionPalette(breezePalette(true));
    m_app->setLook(Look::minimal);
    // A copy, so it keeps the dark colours when the palette changes further down.
    const QPalette shown = window().centralWidget()->palette();
    // 4.5 to 1 is the WCAG AA minimum for text of normal size. The risk lies in the minimal look
    // using the window text's colour as highlight, as the light half checks: in the dark palette
    // the highlighted text has that same #eff0f1, and left alone it would vanish at a contrast of
    // 1.
    EXPECT_GE(contrastRatio(shown.color(QPalette::HighlightedText), shown.color(QPalette::Highlight)), 4.5);
    // The desktop's palette changing later is followed too.
    setSessionPalette(breezePalette(false));
    // Lets the palette change reach the window before its colours are read again.
    QApplication::processEvents();
    const QPalette light = window().centralWidget()->palette();
    // Compared with the light palette's own window text, #232629, so a highlight left over from
    // the dark palette fails even if its contrast would do.
    EXPECT_EQ(light.color(QPalette::Highlight), breezePalette(false).color(QPalette::WindowText));
    EXPECT_GE(contrastRatio(light.color(QPalette::HighlightedText), light.color(QPalette::Highlight)), 4.5);
}

} // namespace
