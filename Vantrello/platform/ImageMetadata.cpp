#include "Vantrello/platform/ImageMetadata.h"

#include <QFile>

// exiv2 0.27 hands out images through std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

bool copyImageMetadata(const QString &from, const QString &to, bool uprightPixels)
{
    // The library writes its complaints to stderr; the caller gets the answer.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    try {
        Exiv2::Image::AutoPtr source = Exiv2::ImageFactory::open(QFile::encodeName(from).toStdString(), false);
        if (!source.get())
            return false;
        source->readMetadata();
        Exiv2::Image::AutoPtr target = Exiv2::ImageFactory::open(QFile::encodeName(to).toStdString(), false);
        if (!target.get())
            return false;
        Exiv2::ExifData exif = source->exifData();
        if (uprightPixels) {
            const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            if (orientation != exif.end())
                *orientation = uint16_t(1);
        }
        target->setExifData(exif);
        target->setIptcData(source->iptcData());
        target->setXmpData(source->xmpData());
        target->writeMetadata();
        return true;
    } catch (...) {
        // exiv2 reports every problem of a file it cannot handle by throwing.
        return false;
    }
}

#pragma GCC diagnostic pop
