#pragma once

#include "Vantrello/fileops/FileNames.h"
#include "Vantrello/fileops/RenameRecord.h"
#include "Vantrello/store/LibraryStore.h"

class AskModel;
class ThumbnailCache;
class WeeklyReminder;
class WidgetPublisher;

// The one place that creates and wires the program's services. The engines
// never reach the store: what they need of it comes to them here, as data or
// as a callback. Main thread.

// The services of the shared store: the shared settings and data folder; the
// weekly reminder and the widget publisher told of each new list of clean-up
// cards; the sorter's tick after each scan; the storage sample; the system
// clipboard.
LibraryStore::Services programServices();

// The program's weekly reminder over the shared settings, the desktop's
// notifications and the shared store's reclaimable total; created on first
// use, never released.
WeeklyReminder &programReminder();

// The program's pictures of files, made in the program's reader processes;
// created on first use, never released. Thread-safe once created: create it
// on the main thread.
ThumbnailCache &programThumbnails();

// The program's widget publisher: one second of quiet, thumbnails from
// programThumbnails(); created on first use, never released.
WidgetPublisher &programWidgetPublisher();

// Replaces the pending weekly clean-up reminder by one made from the
// reminder settings and the shared store's reclaimable total (none when the
// reminder is off). The store calls it after every rebuild of its clean-up
// cards. Main thread; returns at once.
void scheduleWeeklyReminder();

// The program's answers model over the shared store's records and read
// texts; created on first use, never released.
AskModel &programAskModel();

// What moving or renaming the user's files asks of the shared store: the
// read text follows each file (in slices of a few milliseconds on the main
// thread), and a rescan starts later. The sorter and the
// renamer get these here; the main window adds the selection of renamed
// files.
FileMoveHooks programFileMoveHooks();

// The on-device language model as the name suggester uses it: blocks the
// calling (worker) thread until the model replies; gives nothing when the
// model is not available or the request fails. Never call it on the main
// thread.
NamingModel programNamingModel();

// Whether the on-device language model can be used now, as last known.
bool namingModelAvailable();
