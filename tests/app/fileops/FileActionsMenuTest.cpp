// The file context menu: its entries for any number and kind of files, what
// each entry hands on, and a quick action run from it end to end.
#include "app/WindowFixture.h"

#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/library/InspectorPanel.h"
#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/platform/EmailShare.h"
#include "app/PaletteScreenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QPointer>
#include <QTemporaryDir>

namespace {

const QString separator = QStringLiteral("—");

// Tests build a menu with menuFor(), over paths in the temporary home, then read it with entries()
// or reach one entry with find() or submenu() and trigger it. The results are checked on m_store
// and m_app, which come from the base fixture, and on the files on disk. Only one menu made by
// menuFor() exists at a time, held in m_menu.
class FileActionsMenuTest : public WindowFixture
{
protected:
    void TearDown() override
    {
        // The menu was built over *m_store and *m_app, so it goes before the base class takes its
        // own state down. If Qt has already deleted the menu, the QPointer is null and the delete
        // does nothing.
        delete m_menu.data();
        WindowFixture::TearDown();
    }

    // Turns paths relative to the temporary home into absolute ones, keeping their order, and
    // builds a menu for them. The files need not exist. The reference is good until the next call,
    // which deletes this menu.
    FileActionsMenu &menuFor(const QStringList &relativePaths)
    {
        QStringList paths;
        for (const QString &relative : relativePaths)
            paths.append(m_home.filePath(relative));
        delete m_menu.data();
        m_menu = new FileActionsMenu(paths, *m_store, *m_app);
        return *m_menu;
    }

    // What a user reads in a menu, top to bottom (an "&" marking a
    // shortcut letter is not shown, "&&" shows as "&"): separators as a dash,
    // entries marked with a symbol (tags the files carry) with a leading
    // "✓ ", disabled ones in brackets.
    static QStringList entries(const QMenu *menu)
    {
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            // With no icon text set, iconText() falls back to the text with its shortcut marks
            // removed, so "R&&D" reads "R&D". The single character "…" stays, so "Rename…" keeps
            // its ending.
            QString text = action->isSeparator() ? separator : action->iconText();
            // An entry that opens a submenu may have an icon of its own, as Share has, so it gets
            // no tick here. The tick goes on before the brackets: a disabled marked entry would
            // read "[✓ Red]".
            if (!action->icon().isNull() && !action->menu())
                text.prepend(QStringLiteral("✓ "));
            if (!action->isEnabled())
                text = QLatin1Char('[') + text + QLatin1Char(']');
            texts.append(text);
        }
        return texts;
    }

    // Compares the raw text(), shortcut marks included, whereas entries() gives the text as shown.
    // The first match wins, and null comes back when there is none, so a wrong text has to be
    // caught before the result is used.
    static QAction *find(const QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Gives null both when the entry is missing and when it has no submenu, so one ASSERT_NE on
    // the result covers both cases.
    static QMenu *submenu(const QMenu *menu, const QString &text)
    {
        QAction *action = find(menu, text);
        return action ? action->menu() : nullptr;
    }

    // Makes the parent folder first and replaces what the file held before. The ASSERT returns
    // from this helper alone: the calling test is marked as failed but runs on.
    void writeFile(const QString &relative, const QByteArray &bytes = "text")
    {
        QDir().mkpath(QFileInfo(m_home.filePath(relative)).path());
        QFile file(m_home.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The suffix of the path picks the image format. Unlike writeFile() this makes no folder, so
    // the target folder must already be there.
    void writeImage(const QString &relative, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(m_home.filePath(relative)));
    }

    // Becomes null by itself when the menu is deleted elsewhere. The inspector test relies on
    // that: it stores a menu here that it did not create and then checks that it is gone.
    QPointer<FileActionsMenu> m_menu;
};

TEST_F(FileActionsMenuTest, TitlesCountTheFiles)
{
    // This test writes no files and lists none in the library, so the titles and the quick actions
    // have to come from the paths alone.
    makeLibrary({});
    struct Case
    {
        QStringList files;
        QStringList top;
        QStringList quick;
    };
    // No file reads like one file, without a number. With three, the count goes into "Add 3 to
    // Shelf", "Rename 3 Files…", the two copy entries and "Compress 3 Items", while "Copy Path"
    // and "Move to Trash" stay as they are.
    const QList<Case> cases{
        {{},
         {"Open", "Show in Files", "Quick Look", "Get Info", separator, "Add to Shelf", "Share",
          "Quick Actions", "Tags", "Rename…", separator, "Copy Text", "Copy File", "Copy Path", separator,
          "Move to Trash"},
         {"Compress"}},
        {{"Documents/a.pdf"},
         {"Open", "Show in Files", "Quick Look", "Get Info", separator, "Add to Shelf", "Share",
          "Quick Actions", "Tags", "Rename…", separator, "Copy Text", "Copy File", "Copy Path", separator,
          "Move to Trash"},
         {"Make PDF", "Compress"}},
        {{"Documents/a.pdf", "Documents/b.txt", "Documents/c.png"},
         {"Open", "Show in Files", "Quick Look", "Get Info", separator, "Add 3 to Shelf", "Share",
          "Quick Actions", "Tags", "Rename 3 Files…", separator, "Copy Text from 3 Files", "Copy 3 Files",
          "Copy Path", separator, "Move to Trash"},
         {"Convert to JPEG", "Convert to PNG", "Resize", "Combine into One PDF", "Compress 3 Items"}},
    };
    for (const Case &c : cases) {
        FileActionsMenu &menu = menuFor(c.files);
        EXPECT_EQ(entries(&menu), c.top) << c.files.size() << " files";
        ASSERT_NE(submenu(&menu, QStringLiteral("Quick Actions")), nullptr);
        EXPECT_EQ(entries(submenu(&menu, QStringLiteral("Quick Actions"))), c.quick) << c.files.size() << " files";
        // entries() leaves out the icon of an entry with a submenu, so Share's icon needs a check
        // of its own.
        EXPECT_FALSE(find(&menu, QStringLiteral("Share"))->icon().isNull());
    }
}

TEST_F(FileActionsMenuTest, QuickActionsFollowTheKindsOfTheFiles)
{
    makeLibrary({});
    struct Case
    {
        QStringList files;
        QStringList quick;
    };
    // One file of a kind is enough to bring its actions: beach.heic with notes.txt still offers
    // the image entries. Two files turn "Make PDF" into "Combine into One PDF" and put the count
    // into Compress. The suffix is matched without regard to case (shot.PNG), and an SVG, a folder
    // or a name without a suffix gets Compress alone.
    const QList<Case> cases{
        {{"Documents/a.txt", "Documents/b.md"}, {"Compress 2 Items"}},
        {{"Documents/a.pdf", "Documents/b.txt"}, {"Combine into One PDF", "Compress 2 Items"}},
        {{"Documents/logo.svg"}, {"Compress"}},
        {{"Documents/Photos"}, {"Compress"}},
        {{"Documents/README"}, {"Compress"}},
        {{"Documents/shot.PNG"}, {"Convert to JPEG", "Convert to PNG", "Resize", "Make PDF", "Compress"}},
        {{"Documents/beach.heic", "Documents/notes.txt"},
         {"Convert to JPEG", "Convert to PNG", "Resize", "Combine into One PDF", "Compress 2 Items"}},
    };
    for (const Case &c : cases) {
        FileActionsMenu &menu = menuFor(c.files);
        EXPECT_EQ(entries(submenu(&menu, QStringLiteral("Quick Actions"))), c.quick) << c.files.join(", ").toStdString();
    }
    QMenu *resize = submenu(submenu(&menuFor({"Documents/a.jpg"}), QStringLiteral("Quick Actions")),
                            QStringLiteral("Resize"));
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(entries(resize), (QStringList{"Longest side 3840 px", "Longest side 2048 px", "Longest side 1280 px",
                                            "Longest side 800 px"}));
}

TEST_F(FileActionsMenuTest, TagsShowWhatTheFilesCarry)
{
    // A tick means that at least one of the files carries the tag: a.txt has Red and Work, b.txt
    // has alpha and Zeta, and the menu for both ticks all four. The seven colours stay in their
    // fixed order, ticked or not, and the user's own tags follow them.
    makeLibrary({{"Documents/a.txt", FileCategory::documents, 1, {"Red", "Work"}},
                 {"Documents/b.txt", FileCategory::documents, 1, {"alpha", "Zeta"}},
                 {"Documents/c.txt", FileCategory::documents, 1, {}},
                 {"Documents/d.txt", FileCategory::documents, 1, {"R&D"}}});
    const QStringList colours{"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"};

    EXPECT_EQ(entries(submenu(&menuFor({"Documents/a.txt"}), QStringLiteral("Tags"))),
              (QStringList{"✓ Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray", separator, "✓ Work",
                           separator, "Remove All Tags"}));
    // The user's own tags in code-point order: "Zeta" before "alpha".
    EXPECT_EQ(entries(submenu(&menuFor({"Documents/a.txt", "Documents/b.txt"}), QStringLiteral("Tags"))),
              (QStringList{"✓ Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray", separator, "✓ Work",
                           "✓ Zeta", "✓ alpha", separator, "Remove All Tags"}));
    // A tag's "&" is shown as it is, never as a shortcut letter.
    EXPECT_EQ(entries(submenu(&menuFor({"Documents/d.txt"}), QStringLiteral("Tags"))),
              (colours + QStringList{separator, "✓ R&D", separator, "Remove All Tags"}));
    // Untagged files and files the library does not know: nothing checked, nothing to remove.
    for (const QStringList &files : {QStringList{"Documents/c.txt"}, QStringList{"Documents/unknown.txt"}}) {
        EXPECT_EQ(entries(submenu(&menuFor(files), QStringLiteral("Tags"))),
                  (colours + QStringList{separator, "[Remove All Tags]"}));
    }
}

TEST_F(FileActionsMenuTest, EntriesHandOnTheirFiles)
{
    writeFile("Documents/x.txt");
    writeFile("Documents/y.txt");
    makeLibrary({{"Documents/x.txt", FileCategory::documents}, {"Documents/y.txt", FileCategory::documents}});
    const QString x = m_home.filePath("Documents/x.txt");
    const QString y = m_home.filePath("Documents/y.txt");

    // The files go in as y, x, against the alphabet, so that an entry which sorted them would fail
    // the checks on order below.
    FileActionsMenu &menu = menuFor({"Documents/y.txt", "Documents/x.txt"});
    find(&menu, QStringLiteral("Quick Look"))->trigger();
    EXPECT_EQ(m_app->quickLookURL(), std::optional<QString>(y)) << "the first in the caller's order";
    find(&menu, QStringLiteral("Get Info"))->trigger();
    EXPECT_EQ(m_app->selection(), (QSet<QString>{x, y}));
    EXPECT_TRUE(m_app->showInspector());

    find(&menu, QStringLiteral("Copy Path"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), y + QLatin1Char('\n') + x);
    find(&menu, QStringLiteral("Copy 2 Files"))->trigger();
    // One inner list stands for one copy, so this shows both the order of the files and that the
    // entry acted once.
    EXPECT_EQ(m_copiedFiles, (QList<QStringList>{{y, x}}));

    find(&menu, QStringLiteral("Rename 2 Files…"))->trigger();
    ASSERT_TRUE(m_app->renameItems().has_value());
    ASSERT_EQ(m_app->renameItems()->size(), 2);
    EXPECT_EQ(m_app->renameItems()->at(0).path(), y);
    EXPECT_EQ(m_app->renameItems()->at(1).path(), x);

    // A file the library does not know opens the sheet with no files.
    m_app->setRenameItems(std::nullopt);
    writeFile("Documents/stray.txt");
    find(&menuFor({"Documents/stray.txt"}), QStringLiteral("Rename…"))->trigger();
    // An optional holding an empty list is not the same as nullopt, which the test set just
    // before: the entry did ask for the sheet, with no files in it.
    EXPECT_EQ(m_app->renameItems(), std::optional<QList<FileItem>>(QList<FileItem>{}));

    // Set to a file first, so that nullopt afterwards shows that the entry cleared the value
    // rather than left it alone.
    m_app->setQuickLookURL(x);
    find(&menuFor({}), QStringLiteral("Quick Look"))->trigger();
    EXPECT_EQ(m_app->quickLookURL(), std::nullopt);
}

TEST_F(FileActionsMenuTest, TrashActsAtOnceOnlyOnTheFilesItWasBuiltFor)
{
    writeFile("Documents/keep.txt", "old");
    writeFile("Documents/gone.txt");
    makeLibrary({{"Documents/keep.txt", FileCategory::documents}, {"Documents/gone.txt", FileCategory::documents}});
    FileActionsMenu &menu = menuFor({"Documents/keep.txt", "Documents/gone.txt"});

    // Another file takes keep.txt's name after the menu was built.
    writeFile("Documents/other.txt", "new");
    // The system's rename() replaces an existing target, which QFile::rename() refuses to do. The
    // path stays the same but now leads to a different file.
    ASSERT_EQ(::rename(QFile::encodeName(m_home.filePath("Documents/other.txt")).constData(),
                       QFile::encodeName(m_home.filePath("Documents/keep.txt")).constData()),
              0);
    find(&menu, QStringLiteral("Move to Trash"))->trigger();
    // The move ends some time after the trigger. One of the two files must be refused, so the
    // message is the sign that the work is done, and the disk is looked at after it.
    ASSERT_TRUE(waitFor([&] { return !m_store->lastError().isNull(); }));

    EXPECT_FALSE(QFileInfo::exists(m_home.filePath("Documents/gone.txt"))) << "trashed without asking";
    QFile kept(m_home.filePath("Documents/keep.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "new") << "a file the menu was not built for went to the Trash";
    EXPECT_EQ(m_store->lastError(), QStringLiteral("Couldn't move 1 item to the Trash."));
    EXPECT_TRUE(QDir(m_home.filePath(".local/share/Trash/files")).exists(QStringLiteral("gone.txt")));
}

TEST_F(FileActionsMenuTest, ShareOffersMailWhenTheDesktopHasIt)
{
    // The names hold a space, a leading dash and characters that a shell would act on. They reach
    // the composer unchanged only if each path is passed as one argument, with no shell in
    // between.
    writeFile("Documents/a b.txt");
    writeFile("Documents/-x;$(id).txt");
    makeLibrary({});
    const QByteArray savedPath = qgetenv("PATH");
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());

    // PATH now names just the empty folder, so no mail composer installed on the machine can be
    // found and the entry is disabled.
    qputenv("PATH", bin.path().toUtf8());
    EXPECT_EQ(entries(submenu(&menuFor({"Documents/a b.txt"}), QStringLiteral("Share"))), QStringList{"[Email…]"});

    // A composer that writes each argument it gets on a line of its own.
    const QString record = m_home.filePath("args.txt");
    QFile script(bin.filePath(QStringLiteral("xdg-email")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The arguments go to a ".part" file that is then moved into place, so once the record exists
    // it is complete. mv is called by its full path because PATH leads to the test's own folder
    // alone.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.toUtf8() + ".part'\n/bin/mv '"
                 + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
    // Closed before it is run: the text has to be on disk, and Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    FileActionsMenu &menu = menuFor({"Documents/a b.txt", "Documents/-x;$(id).txt"});
    QMenu *share = submenu(&menu, QStringLiteral("Share"));
    EXPECT_EQ(entries(share), QStringList{"Email…"});
    find(share, QStringLiteral("Email…"))->trigger();
    // An EXPECT, not an ASSERT, so that PATH is put back on the next line even when the composer
    // was not run.
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(record); }));
    qputenv("PATH", savedPath);

    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"--attach", m_home.filePath("Documents/a b.txt"), "--attach",
                           m_home.filePath("Documents/-x;$(id).txt")}));
}

TEST_F(FileActionsMenuTest, CombineRunsInNameOrderAndSelectsTheResult)
{
    // Page widths tell the pages apart: 9.png is 90 wide, 10.png 100, ...
    writeImage("Documents/b.png", 40, 20);
    writeImage("Documents/a.png", 30, 20);
    writeImage("Documents/10.png", 100, 20);
    writeImage("Documents/9.png", 90, 20);
    // Neither in name order nor in the order the pages must have, so the PDF shows whether the
    // action sorted them.
    const QStringList names{"Documents/b.png", "Documents/a.png", "Documents/10.png", "Documents/9.png"};
    QList<Sketch> sketches;
    for (const QString &name : names)
        sketches.append({name, FileCategory::images});
    makeLibrary(sketches);
    // The rescan after the action finds the new file.
    m_scanItems->append(record({"Documents/Combined.pdf", FileCategory::documents}));

    QMenu *quick = submenu(&menuFor(names), QStringLiteral("Quick Actions"));
    find(quick, QStringLiteral("Combine into One PDF"))->trigger();
    const QString combined = m_home.filePath("Documents/Combined.pdf");
    ASSERT_TRUE(waitFor([&] { return m_app->selection() == QSet<QString>{combined}; }))
        << m_store->lastError().toStdString();

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(combined), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 4);
    QList<int> widths;
    for (int page = 0; page < 4; ++page)
        widths.append(qRound(pdf.pagePointSize(page).width()));
    // Numbers in names count as numbers: 9.png comes before 10.png, then a.png and b.png, which
    // gives 90, 100, 30, 40. Sorted as plain text, 10.png would come first and the list would
    // start with 100.
    EXPECT_EQ(widths, (QList<int>{90, 100, 30, 40}));
    EXPECT_TRUE(m_store->lastError().isEmpty());
}

TEST_F(FileActionsMenuTest, AFailedQuickActionShowsItsMessageAndKeepsTheSelection)
{
    writeImage("Documents/a.png", 10, 10);
    // The suffix gets the file the image actions, and its content then makes reading it fail.
    writeFile("Documents/broken.png", "not an image");
    writeImage("Documents/c.png", 10, 10);
    makeLibrary({{"Documents/a.png", FileCategory::images},
                 {"Documents/broken.png", FileCategory::images},
                 {"Documents/c.png", FileCategory::images}});
    m_app->setSelection({m_home.filePath("Documents/c.png")});

    // Given as c, broken, a, but worked through in name order. So a.png is converted, broken.png
    // stops the run, and c.png is not reached.
    QMenu *quick = submenu(&menuFor({"Documents/c.png", "Documents/broken.png", "Documents/a.png"}),
                           QStringLiteral("Quick Actions"));
    find(quick, QStringLiteral("Convert to JPEG"))->trigger();
    ASSERT_TRUE(waitFor([&] { return !m_store->lastError().isEmpty(); }));
    EXPECT_EQ(m_store->lastError(), QStringLiteral("Couldn't read broken.png."));
    EXPECT_TRUE(QFileInfo::exists(m_home.filePath("Documents/a.jpg"))) << "the file before it is converted";
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath("Documents/c.jpg"))) << "the file after it is not";
    EXPECT_EQ(m_app->selection(), QSet<QString>{m_home.filePath("Documents/c.png")});
}

TEST_F(FileActionsMenuTest, ClosesAndGoesWithItsOwner)
{
    makeLibrary({});
    auto owner = std::make_unique<QWidget>();
    QPointer<FileActionsMenu> menu =
        FileActionsMenu::popupFor({m_home.filePath("Documents/a.txt")}, *m_store, *m_app, owner.get(), QPoint(10, 10));
    ASSERT_FALSE(menu.isNull());
    // Without a parent, Qt's object tree would not delete the menu along with the owner. Its going
    // away has to come from popupFor() itself.
    EXPECT_EQ(menu->parent(), nullptr);
    owner.reset();
    // A deleteLater() is carried out by the event loop, and processEvents() leaves such deletions
    // pending. Sending the posted DeferredDelete events carries them out here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

TEST_F(FileActionsMenuTest, TheInspectorsPreviewOffersTheMenuForItsFile)
{
    writeFile("Documents/a.txt");
    makeLibrary({{"Documents/a.txt", FileCategory::documents}});
    const QString path = m_home.filePath("Documents/a.txt");
    auto inspector = std::make_unique<InspectorPanel>(*m_store, *m_app);
    inspector->resize(320, 900);
    inspector->show();
    m_app->setSelection({path});
    QApplication::processEvents();
    auto *preview = inspector->findChild<ThumbnailView *>();
    ASSERT_NE(preview, nullptr);

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), preview->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(preview, &event);
    // Takes the menu from Qt's open popup, as the test did not create it. The cast gives null if
    // no popup, or another kind, is open. Kept in m_menu, the menu is still deleted in TearDown()
    // if a check fails before it goes.
    m_menu = qobject_cast<FileActionsMenu *>(QApplication::activePopupWidget());
    ASSERT_FALSE(m_menu.isNull());
    EXPECT_EQ(m_menu->paths(), QStringList{path});
    inspector.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_menu.isNull()) << "the menu outlives the inspector that opened it";
}

TEST_F(FileActionsMenuTest, ScreenshotOfTheMenuInLightAndDark)
{
    makeLibrary({{"Documents/a.pdf", FileCategory::documents}});
    FileActionsMenu &menu = menuFor({"Documents/a.pdf"});
    grabInLightAndDark(QStringLiteral("file-menu"), [&menu] {
        // popup() returns at once, while exec() would wait for the menu to close and the picture
        // would not be taken.
        menu.popup(QPoint(40, 40));
        return static_cast<QWidget *>(&menu);
    });
}

} // namespace
