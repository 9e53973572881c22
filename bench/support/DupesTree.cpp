#include "DupesTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <random>
#include <vector>

namespace {

QByteArray randomBytes(std::mt19937_64 &random, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 i = 0;
    for (; i + 8 <= length; i += 8) {
        const quint64 word = random();
        memcpy(bytes.data() + i, &word, 8);
    }
    for (; i < length; ++i)
        bytes[i] = char(random());
    return bytes;
}

// Mostly small files (64 bytes to 128 KiB, evenly spread in magnitude), and
// one in 300 between 256 KiB and 4 MiB.
qint64 randomSize(std::mt19937_64 &random)
{
    std::uniform_real_distribution<double> unit(0, 1);
    if (random() % 300 == 0)
        return qint64(std::exp(std::log(262144.0) + unit(random) * std::log(16.0)));
    return qint64(std::exp(std::log(64.0) + unit(random) * std::log(2048.0)));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contentsOf(const QString &path)
{
    QFile original(path);
    original.open(QIODevice::ReadOnly);
    return original.readAll();
}

// The folder of the `index`th file: 100 files a folder, 10 folders in each
// of the top ones.
QString folderOfFile(const QString &folder, int index)
{
    return QStringLiteral("%1/d%2/s%3").arg(folder).arg(index / 1000, 3, 10, QLatin1Char('0')).arg((index / 100) % 10);
}

// Every 40th folder is a copy of an earlier one, with the same names.
bool isFolderCopy(int index, size_t foldersSoFar, int fileCount)
{
    return index % 100 == 0 && foldersSoFar % 40 == 39 && index + 100 <= fileCount;
}

// Fills `dir` with a copy of an earlier folder of `folders`: in turn a true
// copy, one with a byte changed in one file, or one with a hidden file of its
// own.
bool copyEarlierFolder(std::mt19937_64 &random, const std::vector<QString> &folders, const QString &dir,
                       std::vector<QString> &written)
{
    const QString &source = folders[random() % folders.size()];
    const unsigned variant = unsigned(folders.size() / 40) % 4;
    const QStringList names = QDir(source).entryList(QDir::Files);
    for (const QString &name : names) {
        QByteArray bytes = contentsOf(source + u'/' + name);
        if (variant == 2 && name == names.first())
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        if (!writeFile(dir + u'/' + name, bytes))
            return false;
        written.push_back(dir + u'/' + name);
    }
    return variant != 3 || writeFile(dir + QStringLiteral("/.env"), randomBytes(random, 77));
}

// The same beginning as `bytes`, another end: one byte flipped near the end
// of a long file, in the middle of a short one.
void changeNearEnd(std::mt19937_64 &random, QByteArray &bytes)
{
    const qsizetype at = bytes.size() > 65536 ? bytes.size() - 1 - qsizetype(random() % 1000 % bytes.size())
                                              : bytes.size() / 2;
    bytes[at] = char(bytes[at] ^ 0x80);
}

// The contents of a new file: one in ten an exact copy of an earlier file,
// one in ten another of the same size, one in twenty an earlier file with
// another end, the rest random (never empty; at most `largest` bytes when
// above 0).
QByteArray newFileContents(std::mt19937_64 &random, const std::vector<QString> &written, qint64 largest)
{
    QByteArray bytes;
    const unsigned kind = random() % 100;
    if (!written.empty() && kind < 10) {
        bytes = contentsOf(written[random() % written.size()]);
    } else if (!written.empty() && kind < 20) {
        bytes = randomBytes(random, QFileInfo(written[random() % written.size()]).size());
    } else if (!written.empty() && kind < 25) {
        bytes = contentsOf(written[random() % written.size()]);
        changeNearEnd(random, bytes);
    } else {
        const qint64 size = randomSize(random);
        bytes = randomBytes(random, largest > 0 ? qMin(size, largest) : size);
    }
    if (bytes.isEmpty())
        bytes = randomBytes(random, 100);
    return bytes;
}

} // namespace

bool generateDupesTree(const QString &folder, int fileCount, unsigned seed, qint64 largest)
{
    std::mt19937_64 random(seed);
    std::vector<QString> written; // earlier files to copy or imitate
    std::vector<QString> folders; // earlier folders of 100 files
    for (int i = 0; i < fileCount;) {
        const QString dir = folderOfFile(folder, i);
        if (i % 100 == 0 && !QDir().mkpath(dir))
            return false;
        if (isFolderCopy(i, folders.size(), fileCount)) {
            if (!copyEarlierFolder(random, folders, dir, written))
                return false;
            folders.push_back(dir);
            i += 100;
            continue;
        }
        if (i % 100 == 0)
            folders.push_back(dir);
        const QString path = QStringLiteral("%1/f%2.dat").arg(dir).arg(i);
        if (!writeFile(path, newFileContents(random, written, largest)))
            return false;
        written.push_back(path);
        ++i;
    }
    return true;
}

bool generateBenchPhotos(const QString &folder, int count, unsigned seed)
{
    if (!QDir().mkpath(folder))
        return false;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto colour = [&] { return QColor::fromHsv(int(random() % 360), 60 + int(random() % 196), 40 + int(random() % 216)); };
    QImage previous;
    for (int i = 0; i < count; ++i) {
        QImage image;
        if (!previous.isNull() && i % 10 == 0) {
            image = (i % 20 == 0) ? previous.scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  : previous;
        } else {
            image = QImage(2048, 1536, QImage::Format_RGB32);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            QLinearGradient sky(QPointF(unit(random) * 2048, 0), QPointF(unit(random) * 2048, 1536));
            sky.setColorAt(0, colour());
            sky.setColorAt(1, colour());
            painter.fillRect(image.rect(), sky);
            painter.setPen(Qt::NoPen);
            for (int s = 0; s < 8; ++s) {
                const QPointF centre(unit(random) * 2048, unit(random) * 1536);
                QRadialGradient fill(centre, 100 + unit(random) * 400);
                fill.setColorAt(0, colour());
                fill.setColorAt(1, colour());
                painter.setBrush(fill);
                painter.drawEllipse(centre, 100 + unit(random) * 400, 100 + unit(random) * 300);
            }
            painter.end();
            for (int y = 0; y < image.height(); y += 3) {
                QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const int noise = int(random() % 13) - 6;
                    line[x] = qRgb(qBound(0, qRed(line[x]) + noise, 255), qBound(0, qGreen(line[x]) + noise, 255),
                                   qBound(0, qBlue(line[x]) + noise, 255));
                }
            }
        }
        if (!image.save(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0')), "JPEG", 88))
            return false;
        previous = image;
    }
    return true;
}
