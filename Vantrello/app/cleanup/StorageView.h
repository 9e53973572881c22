#pragma once

#include "Vantrello/cleanup/StorageLoad.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class AppState;
class LibraryStore;
class QChartView;
class QBoxLayout;
class QLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class SegmentedPicker;

// The Storage page: the library's size and file count, the folders that
// received new files in the chosen period as a bar chart, each root's size
// over the recorded days as a line chart, and the twelve biggest folders
// with a button that shows each in the file manager; on a wide page the
// biggest folders stand beside the two charts. The counting and the
// reading of the history run as work the user waits for
// (runInBackground, UserInitiated), over copies of the library; a load
// starts when the page is shown, when a scan finishes and when the period
// changes, only the newest load's result is shown, and a closed page takes
// none. What the charts draw comes from StorageCharts. Main thread; store
// and state outlive the page.
class StorageView : public QWidget
{
    Q_OBJECT

public:
    StorageView(LibraryStore &store, AppState &app, QWidget *parent = nullptr);
    ~StorageView() override;

    bool loading() const { return m_loading; }
    int days() const { return m_days; }
    const StorageFigures &figures() const { return m_figures; }
    // Null while that chart is not shown.
    QChartView *growthChart() const;
    QChartView *historyChart() const;
    // The cards stand in two columns on a page at least this wide (a window
    // of about 1,200 pixels beside the sidebar), else in one.
    static constexpr int twoColumnWidth = 1000;
    bool twoColumns() const;

Q_SIGNALS:
    // After a load's result is shown.
    void loaded();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLayout *makeHeader(QWidget *content);
    void makeCards(QWidget *content, QVBoxLayout *column);
    QWidget *makeGrowthCard(QWidget *content);
    void makeGrowthPages();
    QWidget *makeHistoryCard(QWidget *content);
    QWidget *makeBiggestCard(QWidget *content);
    void followLibrary();
    void showHeader();
    void load();
    void showFigures(const StorageFigures &figures);
    void showGrowth();
    void showHistory();
    void showBiggest();

    LibraryStore &m_store;
    AppState &m_app;
    int m_days = 30;
    bool m_loading = true;
    std::optional<QDateTime> m_loadedScan;
    quint64 m_generation = 0;
    StorageFigures m_figures;

    QBoxLayout *m_cards = nullptr;
    QLabel *m_summary = nullptr;
    SegmentedPicker *m_period = nullptr;
    QStackedWidget *m_growth = nullptr;
    QLabel *m_growthTotal = nullptr;
    QChartView *m_growthChart = nullptr;
    QLabel *m_nothingNew = nullptr;
    QVBoxLayout *m_historyBox = nullptr;
    QChartView *m_historyChart = nullptr;
    QLabel *m_fewDays = nullptr;
    QVBoxLayout *m_biggestBox = nullptr;
};
