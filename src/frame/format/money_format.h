#pragma once

#include "core/currency.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace peld {

class CurrencySetting;

// Money is held as whole pence; only the shown symbol follows the chosen currency.

// `pence` with the symbol of the currency in `chosen`: "£1,234.56", "-£5.00".
QString formatMoney(const CurrencySetting &chosen, qint64 pence);

// A price to show, with the chosen symbol; nothing stays nothing.
std::optional<QString> priceDisplay(const CurrencySetting &chosen, std::optional<qint64> pence);
// A price for an edit field: "12500.00"; nothing stays nothing.
std::optional<QString> priceToEditText(std::optional<qint64> pence);
// Blank, or an amount with optional grouping commas, spaces and a currency symbol, is
// acceptable; otherwise "Enter an amount such as 12500 or 12,500.50".
std::optional<QString> priceProblem(const std::optional<QString> &text);

// Money typed into a cost field to pence: trimmed, a leading "." read as "0.", then
// the amount rule of poundsToPence; nothing for a blank text, "12." or "12.505".
std::optional<qint64> moneyTextToPence(const std::optional<QString> &text);
// True when the trimmed text is blank or reads as an amount.
bool isValidMoneyText(const std::optional<QString> &text);
// Nothing when acceptable, otherwise "Enter an amount such as 12.50".
std::optional<QString> moneyProblem(const std::optional<QString> &text);

} // namespace peld
