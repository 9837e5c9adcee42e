#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

namespace peld {

// Whether the file at `path` is a picture of the kind its photo extension names (".jpg"
// and ".jpeg" a JPEG, ".png" a PNG, ".webp", ".gif", ".bmp"): the reader of that kind
// recognises the file's header and reads the picture's size from it. The picture itself
// is not decoded, so a file cut short after a good header still passes; a text file, a
// file of zeros or a picture of another kind does not.
bool isPictureOfItsKind(const QString &path, const QString &extension);

// The picture of `reader` at `size` (its own size when `size` is not valid). Pictures kept
// with a palette or one bit a pixel are decoded whole and scaled here, as the decoders'
// own scaling turns them to noise; the others are scaled by the decoder. Null on failure.
QImage readPictureAt(QImageReader &reader, QSize size);

// The picture in the file at `path`, turned upright as the file asks (a phone's photo
// keeps its camera's orientation as a tag) and scaled down to at most `maxWidth` wide as
// shown; its own size when `maxWidth` is 0 or less. Null when it cannot be read.
QImage readUprightPicture(const QString &path, int maxWidth);

} // namespace peld
