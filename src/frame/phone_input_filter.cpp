#include "frame/phone_input_filter.h"

#include <QObject>

#include <algorithm>

namespace peld {

namespace {

constexpr int leastDigits = 5;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

bool PhoneInputFilter::isAccepted(QChar c)
{
    return isAsciiDigit(c) || c == u'+' || c == u'(' || c == u')' || c == u'-' || c == u' ';
}

QValidator::State PhoneInputFilter::validate(QString &input, int &pos) const
{
    QString kept;
    kept.reserve(input.size());
    int cursor = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (!isAccepted(input.at(i)))
            continue;
        kept.append(input.at(i));
        if (i < pos)
            ++cursor;
    }
    input = kept;
    pos = std::clamp(cursor, 0, int(input.size()));
    return Acceptable;
}

std::optional<QString> phoneProblem(const QString &text, const std::optional<QString> &blankProblem)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return blankProblem;
    if (std::count_if(trimmed.begin(), trimmed.end(), isAsciiDigit) < leastDigits)
        return QObject::tr("Enter a phone number");
    return std::nullopt;
}

} // namespace peld
