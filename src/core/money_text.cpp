#include "core/money_text.h"

#include "core/currency.h"

#include <QRegularExpression>

#include <algorithm>

namespace peld {

std::optional<qint64> poundsToPence(const QString &text, const QStringList &symbols)
{
    QStringList ordered = symbols;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString rest = text;
    for (const QString &symbol : std::as_const(ordered)) {
        if (!symbol.isEmpty())
            rest.remove(symbol, Qt::CaseSensitive);
    }
    rest.remove(QLatin1Char(','));
    rest.remove(QLatin1Char(' '));

    static const QRegularExpression amount(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,9})(?:\\.([0-9]{1,2}))?")));
    const QRegularExpressionMatch match = amount.match(rest);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 pounds = match.captured(1).toLongLong();
    QString fraction = match.captured(2);
    fraction = fraction.leftJustified(2, QLatin1Char('0'));
    return pounds * 100 + fraction.toLongLong();
}

std::optional<qint64> poundsToPence(const QString &text) { return poundsToPence(text, currencySymbols()); }

bool isValidPounds(const QString &text, const QStringList &symbols)
{
    return text.trimmed().isEmpty() || poundsToPence(text, symbols).has_value();
}

bool isValidPounds(const QString &text) { return isValidPounds(text, currencySymbols()); }

QString penceToPoundsText(qint64 pence)
{
    const quint64 magnitude = pence < 0 ? 0 - static_cast<quint64>(pence) : static_cast<quint64>(pence);
    return QStringLiteral("%1%2.%3")
        .arg(pence < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace peld
