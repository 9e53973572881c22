#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

// The picture of one file at a size (logical pixels), from
// the program's ThumbnailCache. A picture already in memory shows at once;
// otherwise the type icon stands in while the picture is made on a worker
// thread, so the main thread never waits for a file read. Main thread.
class ThumbnailView : public QWidget
{
    Q_OBJECT

public:
    ThumbnailView(const QString &path, int size, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    int thumbnailSize() const { return m_size; }
    // Null until a picture has arrived.
    const QImage &image() const { return m_image; }
    QSize sizeHint() const override;

    // Paints `image` fitted into `frame` with rounded corners, or while it
    // is null the faint rounded placeholder: how a thumbnail looks wherever
    // one is drawn (this view, painted list rows).
    static void paintPicture(QPainter &painter, const QRectF &frame, const QImage &image, const QPalette &palette);

Q_SIGNALS:
    // After the made picture replaced the stand-in.
    void imageLoaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:

    QString m_path;
    QString m_key;
    int m_size = 0;
    QImage m_image;
};
