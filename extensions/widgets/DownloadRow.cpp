/*
 * Turns one download into a clickable row. The constructor fixes the link, the texts and the icon
 * for good, so a changed download or a later "now" needs a new row. thumbnailImage decides between
 * picture and symbol: a null pixmap leaves m_showsThumbnail false, and applyColors then draws the
 * symbol. The same method runs on palette changes to renew whatever depends on colours.
 */
#include "DownloadRow.h"

#include "OneLineLabel.h"
#include "WidgetStyle.h"
#include "shared/DeepLink.h"

#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int kIconSide = 30;

bool isThumbName(const QString &name)
{
    static const QLatin1String extension(".png");
    // The full length is 20 + 4 = 24 characters. Checking it first also keeps name[i] within range
    // in the loop.
    if (name.size() != 20 + extension.size() || !name.endsWith(extension))
        return false;
    // Digits and a to f only: a slash or a dot in this part fails, so the name cannot lead to
    // another folder once it is joined to the path.
    for (qsizetype i = 0; i < 20; ++i) {
        const QChar c = name[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

QString downloadCaption(const SharedData::Download &download, const QDateTime &now)
{
    const QString when = formatRelativeDate(download.added, now, RelativeUnits::Named);
    // Without a source the separator is left out too.
    if (!download.source)
        return when;
    return *download.source + QStringLiteral(" · ") + when;
}

QPixmap thumbnailImage(const QString &thumb, int side)
{
    const std::optional<QString> folder = SharedData::thumbsFolderPath();
    if (!folder || !isThumbName(thumb))
        return {};
    // A link in the folder could lead anywhere, and a FIFO would never
    // finish reading: only a plain file is opened.
    const QFileInfo file(*folder + QLatin1Char('/') + thumb);
    if (file.isSymLink() || !file.isFile())
        return {};
    QImageReader reader(file.filePath());
    QSize size = reader.size();
    // Setting the size before reading lets the reader deliver the image already scaled. With side
    // 60, a 400 × 200 picture becomes 60 × 30, and one smaller than the frame is enlarged.
    if (size.isValid()) {
        size.scale(side, side, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

DownloadRow::DownloadRow(const SharedData::Download &download, const QDateTime &now, QWidget *parent)
    : QWidget(parent)
    , m_link(deepLink(QStringLiteral("reveal"), QStringList{download.path}))
{
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconSide, kIconSide);
    m_icon->setAlignment(Qt::AlignCenter);
    const qreal ratio = devicePixelRatioF();
    QPixmap image;
    // The side is asked for in device pixels: at a ratio of 2 it is 60, and setDevicePixelRatio
    // below brings the picture back to 30 in layout units.
    if (download.thumb)
        image = thumbnailImage(*download.thumb, qRound(kIconSide * ratio));
    // Has to be set before applyColors runs, which reads it to decide whether the symbol is
    // needed.
    m_showsThumbnail = !image.isNull();
    if (m_showsThumbnail) {
        image.setDevicePixelRatio(ratio);
        m_icon->setPixmap(image);
    }
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = new OneLineLabel(download.name, this);
    m_name->setFont(widgetFont(WidgetText::callout));
    m_caption = new OneLineLabel(downloadCaption(download, now), this);
    m_caption->setFont(widgetFont(WidgetText::caption2));
    texts->addWidget(m_name);
    texts->addWidget(m_caption);
    row->addLayout(texts, 1);
    applyColors();
}

void DownloadRow::applyColors()
{
    const QColor secondary = secondaryColor(palette());
    // A thumbnail has its own colours and must survive a palette change, so only the symbol is
    // drawn anew.
    if (!m_showsThumbnail)
        m_icon->setPixmap(
            symbolIcon(QStringLiteral("doc"), secondary).pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF()));
    setTextColor(m_caption, secondary);
}

void DownloadRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

QString DownloadRow::name() const
{
    return m_name->text();
}

QString DownloadRow::caption() const
{
    return m_caption->text();
}

void DownloadRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT linkActivated(m_link);
}
