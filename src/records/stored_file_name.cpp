#include "records/stored_file_name.h"

namespace peld {

namespace {

bool isRefusedCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'/':
    case u'\\':
    case u':':
    case u'<':
    case u'>':
    case u'"':
    case u'|':
    case u'?':
    case u'*':
        return true;
    default:
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    }
}

// CON, NUL.jpg, com1.png...: Windows opens a device for these whatever the extension, and
// also when spaces stand before the dot.
bool isWindowsDeviceName(const QString &name)
{
    const QString base = name.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList fixed{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(base))
        return true;
    if (base.size() != 4 || !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar n = base.at(3);
    // Windows also takes the superscript digits ¹ ² ³ here.
    return (n >= u'0' && n <= u'9') || n == QChar(0x00B9) || n == QChar(0x00B2) || n == QChar(0x00B3);
}

} // namespace

bool isSafeFileName(const QString &name, const QStringList &allowedExtensions)
{
    if (name.isEmpty() || name.size() > maxStoredFileNameUnits || !name.isValidUtf16())
        return false;
    if (name.startsWith(u'.') || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name) {
        if (isRefusedCharacter(c))
            return false;
    }
    if (isWindowsDeviceName(name))
        return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && allowedExtensions.contains(name.mid(dot).toLower());
}

} // namespace peld
