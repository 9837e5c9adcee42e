#include "frame/format/money_format.h"

#include "core/money_text.h"
#include "frame/preferences/currency_setting.h"

namespace peld {

QString formatMoney(const CurrencySetting &chosen, qint64 pence) { return formatMoneyIn(chosen.currency(), pence); }

std::optional<QString> priceDisplay(const CurrencySetting &chosen, std::optional<qint64> pence)
{
    if (!pence)
        return std::nullopt;
    return formatMoney(chosen, *pence);
}

std::optional<QString> priceToEditText(std::optional<qint64> pence)
{
    if (!pence)
        return std::nullopt;
    return penceToPoundsText(*pence);
}

std::optional<QString> priceProblem(const std::optional<QString> &text)
{
    if (isValidPounds(text.value_or(QString())))
        return std::nullopt;
    return QStringLiteral("Enter an amount such as 12500 or 12,500.50");
}

std::optional<qint64> moneyTextToPence(const std::optional<QString> &text)
{
    QString value = text.value_or(QString()).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (value.startsWith(QLatin1Char('.')))
        value.prepend(QLatin1Char('0'));
    return poundsToPence(value);
}

bool isValidMoneyText(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed().isEmpty() || moneyTextToPence(text).has_value();
}

std::optional<QString> moneyProblem(const std::optional<QString> &text)
{
    if (isValidMoneyText(text))
        return std::nullopt;
    return QStringLiteral("Enter an amount such as 12.50");
}

} // namespace peld
