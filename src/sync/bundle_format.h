#pragma once

#include <QByteArray>
#include <QString>

namespace peld::bundle {

// The eight bytes every sync bundle begins with.
inline const QByteArray &magic()
{
    static const QByteArray bytes("PELDBND1");
    return bytes;
}

inline QString documentEntry() { return QStringLiteral("sync.json"); }
inline QString endEntry() { return QStringLiteral("_end"); }
inline QString photoEntry(const QString &fileName) { return QStringLiteral("photos/") + fileName; }
inline QString documentFileEntry(const QString &fileName) { return QStringLiteral("documents/") + fileName; }

constexpr quint32 maxNameBytes = 1024;
constexpr qint64 maxDocumentBytes = 64 * 1024 * 1024;
constexpr qint64 pieceBytes = 1024 * 1024;
// The most photo and document entries a reader keeps. Each needs a row of the document to
// be used, and no row of a photo or document takes less than 80 bytes of it, so a bundle
// holding more cannot be one a writer made.
constexpr qint64 maxFileEntries = maxDocumentBytes / 80;

} // namespace peld::bundle
