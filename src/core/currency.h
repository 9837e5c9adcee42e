#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace peld {

// One of the currencies the owner can choose. Amounts are never converted: the choice
// only changes the symbol shown, the code in exported headings and the minor-unit label.
struct Currency {
    QString code;      // ISO 4217, what the settings keep
    QString name;      // shown in the currency choice
    QString symbol;    // put in front of amounts; some end with a space ("CHF ")
    QString minorUnit; // written after a cost per distance ("p", "c")
    QString unitName;  // the whole unit in a sentence, plural ("pounds", "euros")

    // The symbol without surrounding white space ("CHF", "kr", "£").
    QString sign() const { return symbol.trimmed(); }

    friend bool operator==(const Currency &, const Currency &) = default;
};

// The ten currencies in the order they are offered; the first (GBP) is the default.
const QList<Currency> &currencies();

// The currency with exactly this code (case matters); GBP for anything else.
Currency currencyFromCode(const std::optional<QString> &code);

// The distinct trimmed symbols of all currencies, longest first (table order among
// equal lengths), so "CA$" is removed before "A$" and "$" can leave a stray "C".
const QStringList &currencySymbols();

// `text` with every occurrence of every known symbol removed; white space, commas and
// digits are left alone.
QString stripCurrencySymbols(const QString &text);

// `minorUnits` in the British money format with `currency`'s symbol exactly as stored:
// "£1,234.56", "CHF 12.50", "-£5.00".
QString formatMoneyIn(const Currency &currency, qint64 minorUnits);

} // namespace peld
