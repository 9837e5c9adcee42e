#include "records/picture_file.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace peld {

namespace {

QByteArray readerFormatOf(const QString &extension)
{
    if (extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg"))
        return QByteArrayLiteral("jpeg");
    if (extension == QLatin1String(".png") || extension == QLatin1String(".webp") ||
        extension == QLatin1String(".gif") || extension == QLatin1String(".bmp"))
        return extension.mid(1).toLatin1();
    return {};
}

bool isPaletted(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
}

} // namespace

bool isPictureOfItsKind(const QString &path, const QString &extension)
{
    const QByteArray format = readerFormatOf(extension);
    if (format.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QImageReader reader(path, format);
    // Only the reader of that kind: never one guessed from the content.
    reader.setAutoDetectImageFormat(false);
    return reader.canRead() && reader.size().isValid() && !reader.size().isEmpty();
}

QImage readPictureAt(QImageReader &reader, QSize size)
{
    const bool scaled = size.isValid() && size != reader.size();
    // Asked before reading: a decoder that knows the stored kind tells it from the header.
    const bool paletted = scaled && isPaletted(reader.imageFormat());
    if (scaled && !paletted)
        reader.setScaledSize(size);
    QImage image = reader.read();
    // The reader turns the picture (as the file asks) after any scaling of its own.
    QSize target = size;
    if (reader.autoTransform() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        target.transpose();
    if (image.isNull() || !scaled || image.size() == target)
        return image;
    if (isPaletted(image.format())) {
        // Nearest pixels keep the palette's colours exactly; down to twice the size asked
        // for, so that the full-colour picture scaled smoothly below stays small.
        const QSize twice = target * 2;
        if (image.width() > twice.width() && image.height() > twice.height())
            image = image.scaled(twice, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage readUprightPicture(const QString &path, int maxWidth)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid())
        return {};
    // The reader's size is the stored one; the width asked for is the width after the turn.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const int shownWidth = turned ? size.height() : size.width();
    if (maxWidth > 0 && shownWidth > maxWidth) {
        const double scale = double(maxWidth) / shownWidth;
        size = QSize(std::max(1, int(size.width() * scale + 0.5)), std::max(1, int(size.height() * scale + 0.5)));
    }
    return readPictureAt(reader, size);
}

} // namespace peld
