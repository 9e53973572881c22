// A source of an answer without a mouse: a Tab stop that shows its focus,
// whose file Space selects, Return opens and the Menu key offers actions for.
#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/search/SourceRow.h"
#include "Vantrello/app/shell/ContextMenuKeys.h"
#include "Vantrello/search/PassageRetrieval.h"
#include "app/PaletteScreenshots.h"
#include "app/ViewsFixture.h"

#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

namespace {

using SourceRowKeyboard = ViewsFixture;

// The steps build on each other: the row is pictured without focus, then gets it, and the keys
// that follow go to the focused row. The selection and the menu's paths are both compared with the
// path of the passage's file.
TEST_F(SourceRowKeyboard, SpaceSelectsAndTheMenuKeyOffersTheFilesActionsAtTheRow)
{
    const FileItem bill(fields(QStringLiteral("Documents/bill.pdf"), FileCategory::documents));
    makeLibraryOf({bill});
    ContextMenuKeys::install();
    auto page = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(page.get());
    RetrievedPassage passage;
    passage.item = bill;
    passage.snippet = QStringLiteral("Total due: 84.20 EUR");
    auto *row = new SourceRow(1, passage, {QStringLiteral("total")}, *m_store, *m_app);
    layout->addWidget(row);
    QWidget *shown = show(std::move(page), QSize(500, 200));
    // Keyboard focus needs an active window, and showing a window does not by itself make sure
    // that it is active.
    QApplication::setActiveWindow(shown);
    // Activation may have given the row the focus already, and then the first picture would not
    // differ from the second.
    row->clearFocus();

    QApplication::processEvents();
    const QImage plain = shown->grab(row->geometry()).toImage();
    shown->setAttribute(Qt::WA_KeyboardFocusChange); // as Tab does
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(row->hasFocus());
    QApplication::processEvents();
    EXPECT_NE(shown->grab(row->geometry()).toImage(), plain) << "the focus shows";
    // Pictures are saved when this variable names a folder; otherwise the test runs without
    // writing any.
    const QString folder = qEnvironmentVariable("VANTRELLO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        const QPalette saved = QApplication::palette();
        for (const bool dark : {false, true}) {
            setSessionPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
            QApplication::processEvents();
            shown->grab().save(folder + (dark ? QStringLiteral("/focus-source-dark.png") : QStringLiteral("/focus-source-light.png")));
        }
        // The palette holds for the whole application, so it is put back for the steps and tests
        // that follow.
        setSessionPalette(saved);
    }

    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(m_app->selection(), QSet<QString>{bill.path()});

    QTest::keyClick(row, Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = qobject_cast<FileActionsMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->paths(), QStringList{bill.path()});
    // The menu was opened by a key, so it must appear at the row, wherever the mouse pointer
    // happens to be.
    EXPECT_TRUE(row->rect().contains(row->mapFromGlobal(menu->pos())));
    menu->close();
}

} // namespace
