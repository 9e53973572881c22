#pragma once

#include "Vantrello/fileops/QuickActions.h"

#include <functional>

class AppState;
class LibraryStore;

// Runs one quick action away from the main thread and brings its outcome
// into the main window: a failure becomes the store's error; a success
// rescans the library and then selects the files it wrote (those the new
// snapshot holds; none when a scan was already running, since the rescan
// then only follows it). Files an action passed over are reported as the
// error. Returns at once; runs may overlap. The outcome is dropped when the
// store goes first; `app` must outlive the store.
void runQuickAction(LibraryStore &store, AppState &app, std::function<QuickActions::Result()> work);
