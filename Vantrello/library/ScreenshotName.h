#pragma once

#include <QString>

// Whether a file name is one a screenshot tool gives: "Screenshot …",
// "Screen Shot …" and "CleanShot …", GNOME's "Screenshot from …", KDE
// Spectacle's "Screenshot_YYYYMMDD_hhmmss…" and the XFCE tool's
// "Screenshot_YYYY-MM-DD_hh-mm-ss…". Case as the tools write it.
bool hasScreenshotName(const QString &name);
