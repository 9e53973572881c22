#pragma once

#include "Vantrello/store/LibraryStore.h"

class AskModel;
class WeeklyReminder;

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

// The program's answers model over the shared store's records and read
// texts; created on first use, never released.
AskModel &programAskModel();
