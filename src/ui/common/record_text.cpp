#include "ui/common/record_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace peld {

QString plainToolTip(const QString &text)
{
    // Qt takes a text for markup only when it holds a "<" or an entity ("&lt;"); any other
    // text already shows as it is.
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&')))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString mnemonicSafe(const QString &text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleDescription(text);
}

void setPlainButtonText(QAbstractButton *button, const QString &text)
{
    button->setText(mnemonicSafe(text));
    button->setAccessibleName(text);
}

namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

// A word of more characters than this may not fit a narrow line: it may break anywhere.
constexpr int longWord = 30;

const char recordTextProperty[] = "peldRecordText";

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

QString breakableText(const QString &text)
{
    if (text.size() <= longWord)
        return text;
    QString out;
    qsizetype done = 0;
    for (qsizetype at = 0; at < text.size();) {
        if (text.at(at).isSpace()) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        if (end - at > longWord) {
            out += QStringView(text).mid(done, at - done);
            // Between whole characters: a letter and its accents, or a surrogate pair, stay together.
            const QString word = text.mid(at, end - at);
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
            qsizetype from = 0;
            while (graphemes.toNextBoundary() > 0) {
                const qsizetype to = graphemes.position();
                if (from > 0)
                    out += QChar(0x200B);
                out += QStringView(word).mid(from, to - from);
                from = to;
            }
            done = end;
        }
        at = end;
    }
    if (done == 0)
        return text;
    out += QStringView(text).mid(done);
    return out;
}

void setWrappingText(QLabel *label, const QString &text)
{
    const QString before = label->property(recordTextProperty).toString();
    const QString shown = breakableText(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(shown);
    label->setProperty(recordTextProperty, text);
    // The breaks are not words: the label is read out as the text itself.
    if (shown != text)
        label->setAccessibleName(text);
    else if (!before.isEmpty() && label->accessibleName() == before)
        label->setAccessibleName(QString());
}

QString wrappedText(const QLabel *label)
{
    const QVariant text = label->property(recordTextProperty);
    return text.isValid() ? text.toString() : label->text();
}

} // namespace peld
