#pragma once

#include "WidgetView.h"

#include <QList>

class DownloadRow;
class QLabel;
class QVBoxLayout;

// "Latest Downloads": a header and the newest downloads, three rows in the
// medium family and seven in the large one, or a hint when there are none.
class LatestDownloadsView : public WidgetView
{
    Q_OBJECT

public:
    // `family` is medium or large.
    explicit LatestDownloadsView(WidgetFamily family, QWidget *parent = nullptr);

    void showEntry(const VantrelloEntry &entry) override;

    // The rows shown, top to bottom.
    QList<DownloadRow *> rows() const { return m_rows; }
    // The empty-state text; null while rows are shown.
    QLabel *emptyText() const { return m_emptyText; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void clearContent();
    // The header and the empty-state text in the colours of the palette.
    void applyColors();

    QVBoxLayout *m_column = nullptr;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QList<DownloadRow *> m_rows;
    QLabel *m_emptyText = nullptr;
};

// How many downloads a list widget of `family` shows at most.
int downloadRowLimit(WidgetFamily family);
