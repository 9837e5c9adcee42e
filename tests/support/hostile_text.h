#pragma once

// The record texts that try a screen: a word pasted by mistake, line breaks, an override
// left open, Arabic and Hebrew names from another device, and direction turned after a
// line break. Each test of a place runs over the whole table.

#include <QApplication>
#include <QString>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace peld::test {

inline const QString longWord = QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis").repeated(7).left(300);
inline const QChar rightToLeftOverride(0x202E);

inline void addTextRows()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("300-character word") << longWord;
    QTest::newRow("several lines") << QStringLiteral("Transit\nCustom\nDouble cab");
    QTest::newRow("override left open") << (rightToLeftOverride + QStringLiteral("Ford"));
    QTest::newRow("Arabic") << QStringLiteral("تويوتا كورولا");
    QTest::newRow("Hebrew") << QStringLiteral("טויוטה קורולה");
    QTest::newRow("long word after an override") << (rightToLeftOverride + longWord);
    QTest::newRow("override after a line break") << (QStringLiteral("High St\n") + rightToLeftOverride
                                                     + QStringLiteral("line two"));
    QTest::newRow("Arabic after a line break") << QStringLiteral("Depot\nتويوتا");
}

// Whether the text holds an override or a right-to-left letter anywhere.
inline bool rightToLeft(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == rightToLeftOverride || c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
}

// Whether the `size` characters from `at` are drawn left to right on `line`, each to the
// right of the one before.
inline bool drawnInOrder(const QTextLine &line, qsizetype at, qsizetype size)
{
    qreal last = line.cursorToX(int(at + 1));
    for (qsizetype i = at + 2; i <= at + size; ++i) {
        const qreal x = line.cursorToX(int(i));
        if (x <= last)
            return false;
        last = x;
    }
    return true;
}

// Whether `words`, where they last stand in `shown`, are drawn left to right, each
// character to the right of the one before, in a line of `direction` (a widget's
// left-to-right, or the direction the text itself gives, as a tooltip or a wrapping
// label finds it).
inline bool readsLeftToRight(const QString &shown, const QString &words,
                             Qt::LayoutDirection direction = Qt::LeftToRight)
{
    const qsizetype at = shown.lastIndexOf(words);
    if (at < 0)
        return false;
    QTextLayout layout(shown, QApplication::font());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return drawnInOrder(line, at, words.size());
}

// The same as drawn by Qt's rich text (a label that can be selected, a long tooltip):
// the line's direction taken from its first letter, as a text document takes it.
inline bool readsLeftToRightAsRichText(const QString &shown, const QString &words)
{
    const qsizetype at = shown.lastIndexOf(words);
    if (at < 0 || shown.contains(u'\n'))
        return false;
    QTextDocument document;
    document.setDefaultFont(QApplication::font());
    document.setPlainText(shown);
    document.setTextWidth(1e6);
    document.size(); // lays the document out
    const QTextLine line = document.firstBlock().layout()->lineAt(0);
    return line.isValid() && drawnInOrder(line, at, words.size());
}

} // namespace peld::test
