#include "frame/format/typed_date.h"

#include <QRegularExpression>

namespace peld {

TypedDate::TypedDate(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const qsizetype year = format.indexOf(QLatin1Char('y'));
    if (day < 0 || month < 0 || year < 0) {
        order_ = QStringLiteral("dmy");
    } else if (year < month && year < day) {
        order_ = QStringLiteral("ymd");
    } else if (month < day) {
        order_ = QStringLiteral("mdy");
    } else {
        order_ = QStringLiteral("dmy");
    }
    separator_ = QLatin1Char('/');
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) {
            separator_ = c;
            break;
        }
    }
}

QString TypedDate::hint() const
{
    QStringList parts;
    for (const QChar part : order_)
        parts << (part == QLatin1Char('d') ? QStringLiteral("DD")
                                           : part == QLatin1Char('m') ? QStringLiteral("MM") : QStringLiteral("YYYY"));
    return parts.join(separator_);
}

QString TypedDate::text(QDate date) const
{
    if (!date.isValid())
        return {};
    QStringList parts;
    for (const QChar part : order_) {
        if (part == QLatin1Char('d'))
            parts << QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
        else if (part == QLatin1Char('m'))
            parts << QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
        else
            parts << QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    }
    return parts.join(separator_);
}

std::optional<TypedDate::Parts> TypedDate::split(const QString &typed, std::optional<int> latestYear) const
{
    static const QRegularExpression groups(QStringLiteral("[0-9]+"));
    static const QRegularExpression allowed(QRegularExpression::anchoredPattern(QStringLiteral("[0-9 ./,\\-]*")));
    const QString text = typed.trimmed();
    if (!allowed.match(text).hasMatch())
        return std::nullopt;
    QStringList found;
    for (auto it = groups.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    if (found.size() == 1 && found.first().size() == 8) {
        // The digits alone: two for the day and the month, four for the year.
        const QString digits = found.first();
        found.clear();
        qsizetype at = 0;
        for (const QChar part : order_) {
            const qsizetype length = part == QLatin1Char('y') ? 4 : 2;
            found << digits.mid(at, length);
            at += length;
        }
    }
    if (found.size() != 3)
        return std::nullopt;
    Parts parts;
    for (int i = 0; i < 3; ++i) {
        const QString &group = found.at(i);
        const QChar part = order_.at(i);
        if (part == QLatin1Char('y')) {
            if (group.size() == 4) {
                parts.year = group.toInt();
            } else if (group.size() == 2 && latestYear) {
                // The last year ending in those two digits, up to the latest one.
                const int lastTwo = group.toInt();
                const int century = *latestYear - ((*latestYear % 100 + 100) % 100);
                parts.year = century + lastTwo <= *latestYear ? century + lastTwo : century - 100 + lastTwo;
            } else {
                return std::nullopt;
            }
        } else {
            if (group.isEmpty() || group.size() > 2)
                return std::nullopt;
            (part == QLatin1Char('d') ? parts.day : parts.month) = group.toInt();
        }
    }
    return parts;
}

std::optional<QDate> TypedDate::parse(const QString &typed, std::optional<int> latestYear) const
{
    const std::optional<Parts> parts = split(typed, latestYear);
    if (!parts)
        return std::nullopt;
    const QDate date(parts->year, parts->month, parts->day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool TypedDate::isShapedButNoDay(const QString &typed, std::optional<int> latestYear) const
{
    const std::optional<Parts> parts = split(typed, latestYear);
    return parts && !QDate(parts->year, parts->month, parts->day).isValid();
}

} // namespace peld
