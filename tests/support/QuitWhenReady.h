#pragma once

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

// Runs the program as main() runs it (the shared store and application over
// $HOME and its settings). Once `ready` holds for its text index, `report`
// prints what the caller measures at that moment, the Quit command (the
// action Ctrl+Q triggers) is triggered and the run ends as main() ends it;
// returns main()'s exit status.
inline int runUntilQuit(int argc, char **argv, const std::function<bool(const TextIndex &)> &ready,
                        const std::function<void(const TextIndex &)> &report)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrello"));
    LibraryStore &store = LibraryStore::shared();
    Application application(store, AppState::shared());
    application.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const TextIndex &index = store.textIndex();
        if (!ready(index))
            return;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            for (QAction *action : window->findChildren<QAction *>()) {
                if (action->shortcut() != QKeySequence(Qt::CTRL | Qt::Key_Q))
                    continue;
                poll.stop();
                report(index);
                std::fflush(stdout);
                action->trigger();
                return;
            }
        }
    });
    poll.start(20);
    return endRun(store, QApplication::exec());
}
