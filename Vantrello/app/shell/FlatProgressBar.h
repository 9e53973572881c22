#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

// A bar for counted work: a flat rounded track, filled in the highlight
// colour from the start edge (the right one in a right-to-left layout, the
// other one when the appearance is inverted). It draws no text; a busy bar
// (no range: minimum and maximum both 0) shows a short stretch of the fill
// sliding along the track, moved about 30 times a second while it shows.
//
// Styles such as Fusion draw a bar's stripes with a wide pen, and Qt's raster
// engine fills such large shapes on its global thread pool while the main
// thread waits. While a scan keeps every core busy, each of those waits took
// several milliseconds, and a progress bar repaints on every new value. This
// bar is a few rows of plain fill, which the main thread paints by itself.
//
// A new value is painted with the window's next paint, never at once:
// QProgressBar repaints a changed value synchronously, and that paints every
// part of the window waiting for a paint (a whole list, say) once per value.
class FlatProgressBar : public QProgressBar
{
public:
    explicit FlatProgressBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isBusy() const { return minimum() == 0 && maximum() == 0; }

    QTimer m_busyFrames; // runs only while a busy bar shows
    QElapsedTimer m_busyClock;
};
