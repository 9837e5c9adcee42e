#include "core/bidi_text.h"

#include <QList>

#include <algorithm>

namespace peld {

namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

bool isIsolateStart(char32_t c) { return c == 0x2066 || c == 0x2067 || c == 0x2068; }

// Right-to-left letters and digits, and every explicit direction mark or control.
bool turnsDirection(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

} // namespace

QString isolated(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    if (std::none_of(points.begin(), points.end(), [](uint c) { return turnsDirection(char32_t(c)); }))
        return text;
    // The text's own isolates are closed inside it, and a closing mark it holds without an
    // opening one is left out: either would end the isolate round it early.
    QString out;
    out.reserve(text.size() + 4);
    out += QChar(firstStrongIsolate);
    int open = 0;
    for (const uint c : points) {
        if (isIsolateStart(char32_t(c)))
            ++open;
        else if (c == popDirectionalIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        out += QChar::fromUcs4(char32_t(c));
    }
    out += QString(open, QChar(popDirectionalIsolate));
    out += QChar(popDirectionalIsolate);
    return out;
}

QString oneLine(const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : line)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return line;
}

QString isolatedLine(const QString &text) { return isolated(oneLine(text)); }

QString leftToRightStart(const QString &line)
{
    constexpr char16_t leftToRightMark = 0x200E;
    if (line.isEmpty() || !isIsolateStart(line.front().unicode()))
        return line;
    return QChar(leftToRightMark) + line;
}

QString withoutDirectionControls(const QString &text)
{
    QString out = text;
    out.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
    return out;
}

} // namespace peld
