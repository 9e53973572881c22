// Grabs the auto-sort page (with rules, a preview and a result with a
// failure) and the rename sheet (pattern mode, then renamed) in both looks
// to PNG files under the build folder (screenshots/).
#include "app/ViewsFixture.h"

#include "Vantrello/app/fileops/AutoSortView.h"
#include "Vantrello/app/fileops/RenameSheet.h"
#include "Vantrello/app/fileops/ResultLine.h"
#include "Vantrello/app/fileops/RuleRow.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/fileops/UndoRecordFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <algorithm>

namespace {

// library() puts real files on disk and lists them, and rule() fills in one sort rule. The test
// then takes the auto-sort page and the rename sheet through their states and moves the files back
// at the end of each look, so that the second look starts from the same files as the first.
class FileOpsScreenshots : public ViewsFixture
{
protected:
    void library()
    {
        const QStringList files = {
            QStringLiteral("Downloads/invoice-march-2026-electricity-and-gas-final-statement.pdf"),
            QStringLiteral("Downloads/receipt 0042.pdf"), QStringLiteral("Downloads/setup-4.2.1.dmg"),
            QStringLiteral("Downloads/Screenshot 2026-03-02 at 09.30.12.png"), QStringLiteral("Downloads/IMG_0001.jpg"),
            QStringLiteral("Downloads/notes.txt"),
        };
        QList<FileItem> items;
        for (const QString &path : files) {
            // The files have to be real, because the test sorts and renames them for good and then
            // undoes it.
            m_home.createFile(path, "Some text inside the file.");
            FileItem::Fields file = fields(path, path.endsWith(QLatin1String(".pdf"))   ? FileCategory::documents
                                                 : path.endsWith(QLatin1String(".dmg")) ? FileCategory::archives
                                                 : path.endsWith(QLatin1String(".txt")) ? FileCategory::documents
                                                                                        : FileCategory::images);
            // The date is read back from the file just written, so that the record agrees with
            // what is on disk.
            file.modified = QFileInfo(file.path).lastModified();
            file.isScreenshot = path.contains(QLatin1String("Screenshot"));
            items.append(FileItem(file));
        }
        makeLibraryOf(items);
    }

    // Gives the rule a fresh id, so rules made with equal values remain distinct. It is switched
    // on unless told otherwise; the "Notes" rule is made with false, which puts a switched-off row
    // into the picture.
    SortRule rule(const QString &name, const QString &extensions, const QString &destination, bool enabled = true)
    {
        SortRule made;
        made.id = QUuid::createUuid();
        made.name = name;
        made.extensions = extensions;
        made.destination = destination;
        made.enabled = enabled;
        return made;
    }
};

TEST_F(FileOpsScreenshots, AutoSortPageAndRenameSheetInBothLooks)
{
    library();
    m_sorter->setRules({
        rule(QStringLiteral("PDFs"), QStringLiteral("pdf"), QStringLiteral("~/Documents/PDFs")),
        rule(QStringLiteral("Installers"), QStringLiteral("dmg, pkg"), m_home.filePath(QStringLiteral("Archive/Installers"))),
        rule(QStringLiteral("Notes"), QStringLiteral("txt"), QStringLiteral("~/Documents/Notes"), false),
    });
    Renamer renamer(renameUndoRecordPath());
    for (Look look : {Look::playful, Look::minimal}) {
        m_app->setLook(look);
        AutoSortView *page = show(std::make_unique<AutoSortView>(*m_store, *m_app, *m_sorter), QSize(1000, 820));
        // The page plans in the background; until it shows the plan, Sort
        // Now has nothing to sort and is disabled.
        ASSERT_TRUE(waitFor([&] { return page->isUpToDate() && page->sortButton()->isEnabled(); }));
        grabScreenshot(page, QStringLiteral("auto-sort"));

        // A sort in which one planned file has gone.
        const QString gone = m_home.filePath(QStringLiteral("Downloads/receipt 0042.pdf"));
        // Moved away after the plan was shown and before the click, so the plan still holds the
        // file and the sort fails on it. That is the failure in the result picture.
        QFile::rename(gone, gone + QStringLiteral(".away"));
        QTest::mouseClick(page->sortButton(), Qt::LeftButton);
        // The rule rows are made again after the sort and shown on the next
        // turn of the event loop: the page is grabbed once they are.
        ASSERT_TRUE(waitFor([&] {
            const QList<RuleRow *> rows = page->ruleRows();
            return page->resultLine()->isVisible() && page->isUpToDate() && rows.size() == 3
                && std::all_of(rows.cbegin(), rows.cend(), [](const RuleRow *row) { return row->isVisible(); });
        }));
        grabScreenshot(page, QStringLiteral("auto-sort-result"));
        bool undone = false;
        // The sort is undone first and the hidden file gets its name back after that. It was not
        // moved by the sort, so the undo has nothing to do with it.
        m_sorter->undoLastSort([&](const UndoResult &) { undone = true; });
        ASSERT_TRUE(waitFor([&] { return undone; }));
        QFile::rename(gone + QStringLiteral(".away"), gone);

        QList<FileItem> images;
        // Takes the whole library, PDFs, the installer and the text file included, so the sheet
        // shows a mix of kinds.
        for (const FileItem &item : m_store->snapshot().items())
            images.append(item);
        RenameSheet *sheet = show(std::make_unique<RenameSheet>(images, *m_store, renamer, RenameSheet::Naming{}),
                                  QSize(760, 600));
        ASSERT_TRUE(waitFor([&] { return !sheet->loadingSuggestions(); }));
        grabScreenshot(sheet, QStringLiteral("rename-contents"));
        sheet->setMode(RenameSheet::Mode::pattern);
        grabScreenshot(sheet, QStringLiteral("rename-pattern"));
        sheet->setMode(RenameSheet::Mode::replace);
        grabScreenshot(sheet, QStringLiteral("rename-replace"));
        // With an empty Find the replace mode changes no name and leaves the rows switched off.
        // Back in pattern mode there are new names for applyRenames() to use.
        sheet->setMode(RenameSheet::Mode::pattern);
        sheet->applyRenames();
        ASSERT_TRUE(waitFor([&] { return sheet->isRenamed(); }));
        grabScreenshot(sheet, QStringLiteral("rename-done"));
        bool renamedBack = false;
        renamer.undoLastRenames([&](const UndoResult &) { renamedBack = true; });
        ASSERT_TRUE(waitFor([&] { return renamedBack; }));
        // The sheet goes before the library is scanned again. The refresh brings the list back in
        // line with the files, which have their first names again for the next look.
        m_view.reset();
        ASSERT_TRUE(refreshAndWait());
    }
}

} // namespace
