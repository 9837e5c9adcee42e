#include "frame/format/money_input_formatter.h"

#include <QRegularExpression>

#include <algorithm>

namespace peld {

std::optional<QString> MoneyInputFormatter::accepted(const QString &text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]*\\.?[0-9]{0,2}")));
    QString replaced = text;
    replaced.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!shape.match(replaced).hasMatch())
        return std::nullopt;
    return replaced;
}

TextEditValue MoneyInputFormatter::formatEditUpdate(const TextEditValue &oldValue, const TextEditValue &newValue)
{
    const std::optional<QString> text = accepted(newValue.text);
    if (!text)
        return oldValue;
    if (newValue.selectionStart < 0 || newValue.selectionEnd < 0)
        return TextEditValue::cursorAt(*text, int(text->size()));
    return {*text, newValue.selectionStart, newValue.selectionEnd};
}

QValidator::State MoneyInputFormatter::validate(QString &input, int &pos) const
{
    const std::optional<QString> text = accepted(input);
    if (!text)
        return Invalid;
    input = *text;
    pos = std::clamp(pos, 0, int(input.size()));
    return Acceptable;
}

} // namespace peld
