#include "Vantrello/app/shell/SearchField.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Each way a user puts the clipboard's (or a dragged) text into the field.
struct PasteWay
{
    const char *name;
    std::function<void(SearchField &, const QString &)> put;
};

void pasteKey(SearchField &field, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(&field, QKeySequence::Paste);
}

void contextMenuPaste(SearchField &field, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&field, &event);
    auto *menu = field.findChild<QMenu *>();
    ASSERT_TRUE(menu && menu->isVisible());
    const QList<QAction *> items = menu->actions();
    const auto item = std::find_if(items.begin(), items.end(),
                                   [](const QAction *action) { return action->text().startsWith(QStringLiteral("&Paste")); });
    ASSERT_NE(item, items.end());
    (*item)->trigger();
    menu->close();
    QApplication::processEvents();
}

// Dropped at the end of the text.
void drop(SearchField &field, const QString &text)
{
    QMimeData data;
    data.setText(text);
    const QPointF end(field.width() - 2, field.height() / 2);
    QDropEvent event(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the field: outside a drag the application would not pass
    // the drop on.
    static_cast<QObject &>(field).event(&event);
}

const PasteWay kWays[] = {
    {"paste key", pasteKey},
    {"context menu", contextMenuPaste},
    {"drop", drop},
};

std::unique_ptr<SearchField> shownField(int maxLength)
{
    auto field = std::make_unique<SearchField>();
    field->setMaxLength(maxLength);
    field->resize(600, 30);
    field->show();
    field->setFocus();
    return field;
}

TEST(SearchField, ATextTooLongForTheFieldKeepsItsBeginningWhicheverWayItComesIn)
{
    for (const PasteWay &way : kWays) {
        SCOPED_TRACE(way.name);
        // The field's own limit, and a page three times as long.
        auto field = shownField(32767);
        QString page;
        while (page.size() < 100'000)
            page += QStringLiteral("invoice from acme over 5 MB ");
        way.put(*field, page);
        EXPECT_EQ(field->text(), page.left(32767));
        EXPECT_EQ(field->cursorPosition(), 32767);

        // Beside text already there, only the room left is filled.
        field = shownField(10);
        field->setText(QStringLiteral("abc"));
        field->end(false);
        way.put(*field, QStringLiteral("0123456789"));
        EXPECT_EQ(field->text(), QStringLiteral("abc0123456"));

        // A text that fits goes in whole.
        field = shownField(10);
        field->setText(QStringLiteral("abc"));
        field->end(false);
        way.put(*field, QStringLiteral("xyz"));
        EXPECT_EQ(field->text(), QStringLiteral("abcxyz"));
    }
}

TEST(SearchField, APasteReplacesTheSelectionAndUndoesAsOneStep)
{
    struct Case
    {
        const char *pasted;
        const char *after;
    };
    // A paste that fits, and one cut to the room the selection leaves.
    for (const Case &c : {Case{"xy", "axyd"}, Case{"0123456789", "a01234567d"}}) {
        SCOPED_TRACE(c.pasted);
        auto field = shownField(10);
        QTest::keyClicks(field.get(), QStringLiteral("abcd"));
        field->setSelection(1, 2);
        pasteKey(*field, QString::fromLatin1(c.pasted));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.after));
        field->undo();
        EXPECT_EQ(field->text(), QStringLiteral("abcd"));
    }
}

} // namespace
