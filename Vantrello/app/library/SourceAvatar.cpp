/*
 * Draws a circle with the first character of a name into a pixmap, once, and shows it as a label.
 * The colour and the character follow from the name and the look alone, so a source looks the same
 * wherever its badge appears.
 */
#include "Vantrello/app/library/SourceAvatar.h"

#include "Vantrello/platform/Characters.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

constexpr int kBadge = 28;

// blue, pink, orange, green, purple, teal, red, indigo, mint, brown
const std::array<QColor, 10> kPalette = {
    QColor(0x00, 0x7A, 0xFF), QColor(0xFF, 0x2D, 0x55), QColor(0xFF, 0x95, 0x00), QColor(0x34, 0xC7, 0x59),
    QColor(0xAF, 0x52, 0xDE), QColor(0x30, 0xB0, 0xC7), QColor(0xFF, 0x3B, 0x30), QColor(0x58, 0x56, 0xD6),
    QColor(0x00, 0xC7, 0xBE), QColor(0xA2, 0x84, 0x5E),
};

QPixmap badge(const QString &name, Look look, qreal ratio)
{
    // The pixmap has ratio times the pixels, while drawing stays in logical units: at ratio 2 it
    // is 56 × 56 pixels, painted as 28 × 28.
    QPixmap pixmap(QSize(kBadge, kBadge) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SourceAvatar::color(name, look));
    painter.drawEllipse(QRectF(0, 0, kBadge, kBadge));
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, kBadge, kBadge), Qt::AlignCenter, SourceAvatar::initial(name));
    return pixmap;
}

} // namespace

int avatarHash(const QString &name)
{
    quint32 hash = 0;
    // "AB" gives 65, then 65 × 31 + 66 = 2081. Reducing at each step keeps the product well within
    // 32 bits.
    for (const char32_t scalar : name.toUcs4())
        hash = (hash * 31 + scalar) % 65536;
    return int(hash);
}

SourceAvatar::SourceAvatar(const QString &name, Look look, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("sourceAvatar"));
    setPixmap(badge(name, look, parent ? parent->devicePixelRatioF() : devicePixelRatioF()));
}

QColor SourceAvatar::color(const QString &name, Look look)
{
    if (look == Look::minimal)
        return QColor(0x8E, 0x8E, 0x93);
    // A hash of 2081 picks entry 1, pink. The 10 must match the palette's size, and reordering the
    // palette recolours the sources.
    return kPalette[size_t(avatarHash(name) % 10)];
}

QString SourceAvatar::initial(const QString &name)
{
    if (name.isEmpty())
        return {};
    // Upper-casing can lengthen the text: "ß" becomes "SS".
    return name.left(Characters::end(name, 1)).toUpper();
}
