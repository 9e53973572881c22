// Sheets over a window: each shows whenever it is asked for, and one that
// went, however it went, never keeps the next one out.
#include "Vantrello/app/shell/SheetSlot.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A null or hidden sheet, a minimised window or a sheet with another parent gives false, so this
// can be polled while a show is still on its way. The isModal check tells a sheet from a dialog
// that was merely shown, since a plain QDialog is not modal.
bool shownOver(QDialog *sheet, QWidget *window)
{
    return sheet && sheet->isVisible() && sheet->isModal() && window->isVisible() && !window->isMinimized()
        && sheet->parentWidget() == window;
}

TEST(SheetSlot, ASheetThatWentNeverKeepsTheNextOneOut)
{
    // Five ways for a visible sheet to go, then two for a sheet still waiting on a window that was
    // never shown.
    const struct
    {
        const char *label;
        std::function<void(SheetSlot &slot, QDialog *sheet, QWidget *window)> goes;
        bool shown; // whether the sheet had shown
    } cases[] = {
        {"closed by its button", [](SheetSlot &, QDialog *sheet, QWidget *) { sheet->reject(); }, true},
        {"closed by Escape", [](SheetSlot &, QDialog *sheet, QWidget *) { QTest::keyClick(sheet, Qt::Key_Escape); },
         true},
        {"hidden without finishing", [](SheetSlot &, QDialog *sheet, QWidget *) { sheet->hide(); }, true},
        {"deleted without finishing", [](SheetSlot &, QDialog *sheet, QWidget *) { delete sheet; }, true},
        {"closed by the slot", [](SheetSlot &slot, QDialog *, QWidget *) { slot.close(); }, true},
        {"deleted before its window showed", [](SheetSlot &, QDialog *sheet, QWidget *) { delete sheet; }, false},
        {"closed by the slot before its window showed", [](SheetSlot &slot, QDialog *, QWidget *) { slot.close(); },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QMainWindow window;
        if (c.shown)
            window.show();
        // Declared after the window, so the slot goes first when a case ends and the window then
        // deletes any dialogs it still owns.
        SheetSlot slot;
        QSignalSpy closed(&slot, &SheetSlot::closed);
        // Two cases delete the dialog outright. The QPointer then reads null, where a raw pointer
        // would dangle.
        QPointer<QDialog> first = new QDialog(&window);
        slot.open(first);
        EXPECT_EQ(slot.sheet(), first.data());
        EXPECT_EQ(first->isVisible(), c.shown);

        c.goes(slot, first, &window);
        // In the same turn of the event loop, before any deletion is done.
        EXPECT_EQ(slot.sheet(), nullptr);
        // Fatal on failure, because the next check reads the first recorded signal.
        ASSERT_EQ(closed.count(), 1);
        // The signal's argument says whether the sheet had ever been visible, so it is false for
        // the last two cases.
        EXPECT_EQ(closed.at(0).at(0).toBool(), c.shown);

        // For the last two cases this is the window's first show, the moment at which a sheet
        // still remembered from before would compete with the new one.
        window.show();
        auto *next = new QDialog(&window);
        slot.open(next);
        EXPECT_EQ(slot.sheet(), next);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownOver(next, &window); }));
        // The first one is gone for good, and said so once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());
        EXPECT_EQ(closed.count(), 1);
    }
}

TEST(SheetSlot, TheSheetComesWithItsWindowWhateverStateTheWindowIsIn)
{
    // An empty `after` means the program does nothing more, so opening the sheet has to be enough
    // to bring the window back too.
    const struct
    {
        const char *label;
        std::function<void(QWidget *window)> before; // the window's state when the sheet is asked for
        std::function<void(QWidget *window)> after;  // what the program does next, if anything
    } cases[] = {
        {"not shown yet", [](QWidget *) {}, [](QWidget *window) { window->show(); }},
        {"minimised", [](QWidget *window) { window->showMinimized(); }, {}},
        {"hidden after it showed", [](QWidget *window) {
             window->show();
             window->hide();
         },
         {}},
        {"behind an alert", [](QWidget *window) {
             // The alert is another dialog already open over the same window, and it is left open
             // while the sheet is asked for.
             window->show();
             auto *alert = new QDialog(window);
             alert->setAttribute(Qt::WA_DeleteOnClose);
             alert->open();
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QMainWindow window;
        c.before(&window);
        SheetSlot slot;
        auto *sheet = new QDialog(&window);
        slot.open(sheet);
        if (c.after) {
            EXPECT_FALSE(sheet->isVisible()); // never before its window
            c.after(&window);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownOver(sheet, &window); }));
        EXPECT_EQ(slot.sheet(), sheet);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
    }
}

TEST(SheetSlot, ASheetGoesWithItsWindowAndOpeningAnotherReplacesIt)
{
    // Held by pointer so that the window can be destroyed while the slot and the spy live on.
    auto window = std::make_unique<QMainWindow>();
    window->show();
    SheetSlot slot;
    QSignalSpy closed(&slot, &SheetSlot::closed);
    QPointer<QDialog> first = new QDialog(window.get());
    slot.open(first);
    auto *second = new QDialog(window.get());
    slot.open(second);
    // Replacing reports the first sheet as closed before open() returns, as no events are
    // processed in between.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());

    // The second sheet is a child of the window and is deleted with it. That counts as the second
    // close, and `second` must not be used afterwards.
    window.reset();
    EXPECT_EQ(closed.count(), 2);
    EXPECT_EQ(slot.sheet(), nullptr);
}

} // namespace
