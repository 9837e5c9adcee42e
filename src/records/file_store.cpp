#include "records/file_store.h"

#include "core/background.h"
#include "core/errors.h"
#include "core/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace peld {

namespace {

// CON, NUL.jpg, com1.png...: Windows opens a device for these whatever the extension, and
// also when spaces stand before the dot.
bool isWindowsDeviceName(const QString &name)
{
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(base))
        return true;
    if (base.size() != 4 || !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar n = base.at(3);
    // Windows also takes the superscript digits ¹ ² ³ here.
    return (n >= QLatin1Char('0') && n <= QLatin1Char('9')) || n == QChar(0x00B9) || n == QChar(0x00B2) ||
           n == QChar(0x00B3);
}

} // namespace

std::optional<QString> FileStore::fileFor(const QString &storedName) const
{
    if (storedName.isEmpty() || storedName == QLatin1String(".") || storedName == QLatin1String(".."))
        return std::nullopt;
    for (QChar c : storedName) {
        // Format characters (U+202E and kin) reorder or hide what is shown, disguising an extension.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return std::nullopt;
    }
    if (isWindowsDeviceName(storedName))
        return std::nullopt;
    if (storedName.contains(QLatin1String("..")))
        return std::nullopt;
    const QString folder = QDir::cleanPath(QDir(folder_).absolutePath());
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + storedName);
    if (QFileInfo(path).absolutePath() != folder)
        return std::nullopt;
    return path;
}

QFuture<void> FileStore::makeFolder(const QString &folder)
{
    return runInBackground([folder] {
        if (!makeOwnerOnlyFolder(folder))
            throw UserError(QStringLiteral("Could not create the folder %1.").arg(folder));
    });
}

QString FileStore::lastComponent(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString last = path.mid(cut + 1);
    if (!last.isEmpty())
        return last;
    QString trimmed = path;
    while (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\')))
        trimmed.chop(1);
    return trimmed.isEmpty() ? QString() : lastComponent(trimmed);
}

QString FileStore::extensionOf(const QString &name)
{
    const QString last = lastComponent(name);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return last.mid(dot).toLower();
}

QString FileStore::newStoredName(const QString &extension)
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
}

void FileStore::copyInto(const QString &source, const QString &target)
{
    // A named pipe or a device would never end, or never start.
    if (!QFileInfo(source).isFile())
        throw UserError(QStringLiteral("Could not copy %1: it is not a regular file.").arg(lastComponent(source)));
    QFile in(source);
    if (!in.copy(target)) {
        const QString reason = in.errorString();
        removeQuietly(target);
        throw UserError(QStringLiteral("Could not copy %1: %2").arg(lastComponent(source), reason));
    }
}

void FileStore::removeQuietly(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

} // namespace peld
