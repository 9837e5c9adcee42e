#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QString>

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

} // namespace peld::test
