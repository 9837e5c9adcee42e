#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QString>
#include <QTransform>

#include <stdexcept>

namespace peld::test {

// The bytes of a picture of `colour` encoded by Qt's writer of `format` ("jpeg", "png",
// "webp", "bmp"); a missing writer fails the test that asks for it.
inline QByteArray pictureBytes(const char *format, QColor colour = Qt::blue, QSize size = {32, 16})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw std::runtime_error("no picture writer for " + std::string(format) + ": " +
                                 writer.errorString().toStdString());
    return bytes;
}

// Qt reads GIF pictures but writes none: one red pixel, written out by hand (header, a
// palette of red and black, a graphic control block without transparency, the image and
// its LZW data).
inline QByteArray redPixelGif()
{
    return QByteArray::fromHex("47494638396101000100800000ff000000000021f90400000000002c00000000010001000002024401003b");
}

// A picture that suits the extension of `name` (".jpg", ".png", ".bmp"...), a colour of
// its own told by `tag`, so that two photos differ.
inline QByteArray pictureFor(const QString &name, int tag = 0)
{
    const QString extension = name.section(QLatin1Char('.'), -1).toLower();
    if (extension == QLatin1String("gif"))
        return redPixelGif();
    const QByteArray format = extension == QLatin1String("jpg") ? QByteArray("jpeg") : extension.toLatin1();
    return pictureBytes(format.constData(), QColor::fromHsv((tag * 47) % 360, 200, 200));
}

// A picture of one bit a pixel with the palette red and blue: the left half red, the
// right half blue, as a file of `format` ("png", "bmp").
inline QByteArray redBlueOneBitPicture(const char *format, QSize size = {400, 200})
{
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x < size.width() / 2 ? 0 : 1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw std::runtime_error("could not write a one-bit picture");
    return bytes;
}

// A camera's photo as its file holds it: upright, `shown` wide and a third less high, blue
// with a red top left corner (a quarter of each side); stored turned or mirrored as the
// EXIF `orientation` (1 to 8) says, with that tag in an APP1 block after the start of the
// JPEG, so that only a reader honouring the tag shows it upright.
inline QByteArray orientedJpeg(int orientation, int shown = 1200)
{
    QImage upright(shown, shown * 2 / 3, QImage::Format_RGB32);
    upright.fill(Qt::blue);
    for (int y = 0; y < upright.height() / 4; ++y)
        for (int x = 0; x < upright.width() / 4; ++x)
            upright.setPixel(x, y, qRgb(255, 0, 0));
    // Where the stored rows and columns go: the way back from the picture shown.
    QTransform toStored;
    switch (orientation) {
    case 2: toStored = QTransform(-1, 0, 0, 1, 0, 0); break;
    case 3: toStored.rotate(180); break;
    case 4: toStored = QTransform(1, 0, 0, -1, 0, 0); break;
    case 5: toStored = QTransform(0, 1, 1, 0, 0, 0); break;
    case 6: toStored.rotate(-90); break;
    case 7: toStored = QTransform(0, -1, -1, 0, 0, 0); break;
    case 8: toStored.rotate(90); break;
    default: break;
    }
    const QImage stored = upright.transformed(toStored);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    if (!writer.write(stored))
        throw std::runtime_error("could not write a JPEG");
    // "Exif", then a big-endian TIFF header and one directory of one entry: the
    // orientation (tag 0x0112, a short).
    QByteArray exif = QByteArray("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 25);
    exif.append(char(orientation)).append(QByteArray(6, '\0'));
    QByteArray app1("\xff\xe1", 2);
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
    return bytes.insert(2, app1);
}

} // namespace peld::test
