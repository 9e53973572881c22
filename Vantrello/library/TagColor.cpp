#include "Vantrello/library/TagColor.h"

QColor tagColor(const QString &name)
{
    // The standard named colours, the same tints the category colours use.
    struct Entry
    {
        QLatin1String name;
        QColor color;
    };
    static const Entry kColors[] = {
        {QLatin1String("red"), QColor(0xFF, 0x3B, 0x30)},    {QLatin1String("orange"), QColor(0xFF, 0x95, 0x00)},
        {QLatin1String("yellow"), QColor(0xFF, 0xCC, 0x00)}, {QLatin1String("green"), QColor(0x34, 0xC7, 0x59)},
        {QLatin1String("blue"), QColor(0x00, 0x7A, 0xFF)},   {QLatin1String("purple"), QColor(0xAF, 0x52, 0xDE)},
        {QLatin1String("gray"), QColor(0x8E, 0x8E, 0x93)},   {QLatin1String("grey"), QColor(0x8E, 0x8E, 0x93)},
    };
    const QString lower = name.toLower();
    for (const Entry &entry : kColors) {
        if (lower == entry.name)
            return entry.color;
    }
    return secondaryColor();
}

QColor secondaryColor()
{
    // A dark grey at 60 % opacity: reads as muted on light and dark
    // backgrounds alike.
    return QColor(0x3C, 0x3C, 0x43, 0x99);
}
