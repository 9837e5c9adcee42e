#include "core/currency.h"

#include "core/number_format.h"

#include <algorithm>

namespace peld {

const QList<Currency> &currencies()
{
    static const QList<Currency> table{
        {QStringLiteral("GBP"), QStringLiteral("Pound sterling"), QStringLiteral("£"), QStringLiteral("p"),
         QStringLiteral("pounds")},
        {QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), QStringLiteral("c"),
         QStringLiteral("euros")},
        {QStringLiteral("USD"), QStringLiteral("US dollar"), QStringLiteral("$"), QStringLiteral("c"),
         QStringLiteral("US dollars")},
        {QStringLiteral("CAD"), QStringLiteral("Canadian dollar"), QStringLiteral("CA$"), QStringLiteral("c"),
         QStringLiteral("Canadian dollars")},
        {QStringLiteral("AUD"), QStringLiteral("Australian dollar"), QStringLiteral("A$"), QStringLiteral("c"),
         QStringLiteral("Australian dollars")},
        {QStringLiteral("NZD"), QStringLiteral("New Zealand dollar"), QStringLiteral("NZ$"), QStringLiteral("c"),
         QStringLiteral("New Zealand dollars")},
        {QStringLiteral("CHF"), QStringLiteral("Swiss franc"), QStringLiteral("CHF "), QStringLiteral("Rp"),
         QStringLiteral("Swiss francs")},
        {QStringLiteral("SEK"), QStringLiteral("Swedish krona"), QStringLiteral("kr "), QStringLiteral("öre"),
         QStringLiteral("Swedish kronor")},
        {QStringLiteral("NOK"), QStringLiteral("Norwegian krone"), QStringLiteral("kr "), QStringLiteral("øre"),
         QStringLiteral("Norwegian kroner")},
        {QStringLiteral("DKK"), QStringLiteral("Danish krone"), QStringLiteral("kr "), QStringLiteral("øre"),
         QStringLiteral("Danish kroner")},
    };
    return table;
}

Currency currencyFromCode(const std::optional<QString> &code)
{
    if (code) {
        for (const Currency &c : currencies()) {
            if (c.code == *code)
                return c;
        }
    }
    return currencies().first();
}

const QStringList &currencySymbols()
{
    static const QStringList symbols = [] {
        QStringList list;
        for (const Currency &c : currencies()) {
            if (!list.contains(c.sign()))
                list << c.sign();
        }
        for (const QString &s : {QStringLiteral("£"), QStringLiteral("€"), QStringLiteral("$")}) {
            if (!list.contains(s))
                list << s;
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return list;
    }();
    return symbols;
}

QString stripCurrencySymbols(const QString &text)
{
    QString result = text;
    for (const QString &symbol : currencySymbols())
        result.remove(symbol, Qt::CaseSensitive);
    return result;
}

QString formatMoneyIn(const Currency &currency, qint64 minorUnits)
{
    // Whole-number arithmetic, so even amounts beyond a double's exact range show every
    // digit; the magnitude is unsigned so the most negative amount has one too.
    const quint64 magnitude = minorUnits < 0 ? 0 - static_cast<quint64>(minorUnits)
                                             : static_cast<quint64>(minorUnits);
    const QString sign = minorUnits < 0 ? QStringLiteral("-") : QString();
    return sign + currency.symbol + formatGrouped(magnitude / 100) + QLatin1Char('.')
           + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace peld
