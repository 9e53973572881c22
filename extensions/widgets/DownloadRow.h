#pragma once

#include "shared/SharedData.h"

#include <QDateTime>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

class QLabel;
class OneLineLabel;

// One download of the "Latest Downloads" widget: its thumbnail (or the "doc"
// symbol) in a 30 × 30 frame, its name, and a caption of its source and how
// long ago it arrived. Activating the row asks for its "reveal" link.
class DownloadRow : public QWidget
{
    Q_OBJECT

public:
    // `now` is the moment the relative date is written against.
    DownloadRow(const SharedData::Download &download, const QDateTime &now, QWidget *parent = nullptr);

    QUrl link() const { return m_link; }
    QString name() const;
    QString caption() const;
    // True when the row shows the download's thumbnail, false for the symbol.
    bool showsThumbnail() const { return m_showsThumbnail; }
    // The icon frame (always 30 × 30).
    const QLabel *icon() const { return m_icon; }

Q_SIGNALS:
    void linkActivated(const QUrl &link);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The symbol (where no thumbnail shows) and the caption in the colours
    // of the palette.
    void applyColors();

    QUrl m_link;
    QLabel *m_icon = nullptr;
    OneLineLabel *m_name = nullptr;
    OneLineLabel *m_caption = nullptr;
    bool m_showsThumbnail = false;
};

// The caption under a download's name: "{source} · {relative date}", or the
// relative date alone without a source.
QString downloadCaption(const SharedData::Download &download, const QDateTime &now);

// The thumbnail named `thumb` in the container's "thumbs" folder, scaled to
// fit `side` × `side` (device pixels); null when there is no container, the
// name is not a thumbnail name (20 lower-case hexadecimal digits and
// ".png"), or the file is missing, not a regular file, or not an image.
// Nothing outside the thumbs folder is ever read.
QPixmap thumbnailImage(const QString &thumb, int side);
