#include "frame/format/typed_capitals.h"

namespace peld {

bool typedLetterIsCapital(const QString &before, Capitals kind)
{
    switch (kind) {
    case Capitals::all:
        return true;
    case Capitals::words:
        return before.isEmpty() || before.back().isSpace();
    case Capitals::sentences: {
        qsizetype i = before.size() - 1;
        while (i >= 0 && before.at(i).isSpace())
            --i;
        if (i < 0)
            return true;
        // Only after white space: "3.5" and "e.g." keep their small letters.
        if (i == before.size() - 1)
            return false;
        const QChar end = before.at(i);
        return end == QLatin1Char('.') || end == QLatin1Char('!') || end == QLatin1Char('?');
    }
    }
    return false;
}

QValidator::State AllCapitals::validate(QString &input, int &) const
{
    // One character for one, so the cursor stays where it was ("ß" stays as it is).
    for (QChar &c : input) {
        if (c.isLower())
            c = c.toUpper();
    }
    return Acceptable;
}

} // namespace peld
