#pragma once

#include <QString>

// Readies the process of a benchmark that runs the program's windows; call
// it before the QApplication is made. Figures are printed line by line as
// they come, the windows are offscreen unless QT_QPA_PLATFORM names a
// platform, and the home, settings, data and cache folders lie in `home`
// (a temporary folder of the benchmark's), never the user's.
void prepareWindowBench(const QString &home);
