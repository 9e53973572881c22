#pragma once

#include <QWidget>

class ElidedLabel;
class LibraryStore;
class QProgressBar;

// The status lines under the sidebar: "Scanning your folders…" while the
// library is scanned, else the file count and total size of the snapshot;
// and, while text is being read, a progress bar labelled "Reading text n/m".
// Follows the store's signals. Main thread; the store must outlive it.
class StatusFooter : public QWidget
{
    Q_OBJECT

public:
    explicit StatusFooter(LibraryStore &store, QWidget *parent = nullptr);

    // What the lines say now (for whoever shows or checks them).
    QString countsText() const;
    QString readingText() const;

private:
    void updateScanLine();
    void updateReadingLine();

    LibraryStore &m_store;
    QWidget *m_scanningRow = nullptr;
    ElidedLabel *m_countsLabel = nullptr;
    QWidget *m_readingRow = nullptr;
    ElidedLabel *m_readingLabel = nullptr;
    QProgressBar *m_readingBar = nullptr;
};
