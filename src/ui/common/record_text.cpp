#include "ui/common/record_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace peld {

namespace {
// A tooltip of more characters than this may not fit the screen on one line.
constexpr qsizetype toolTipLine = 80;
} // namespace

QString plainToolTip(const QString &text)
{
    // Qt takes a text for markup only when it holds a "<" or an entity ("&lt;"); any other
    // text already shows as it is. A plain tooltip is one line as wide as its text, though:
    // a long one goes as a paragraph, which Qt wraps to a width that fits the screen, with
    // breaks allowed in its long words (breakableText).
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&')) && text.size() <= toolTipLine)
        return text;
    return Qt::convertFromPlainText(text.size() > toolTipLine ? breakableText(text) : text, Qt::WhiteSpaceNormal);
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


// A word of more characters than this may not fit a narrow line: it may break anywhere.
constexpr int longWord = 30;

const char recordTextProperty[] = "peldRecordText";

} // namespace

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

void keepAlignment(QLabel *label) { label->setAlignment(label->alignment() | Qt::AlignAbsolute); }

void setWrappingText(QLabel *label, const QString &text)
{
    keepAlignment(label);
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
