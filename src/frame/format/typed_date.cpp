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

std::optional<QDate> TypedDate::parse(const QString &typed) const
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
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString &group = found.at(i);
        const QChar part = order_.at(i);
        if (part == QLatin1Char('y')) {
            if (group.size() != 4)
                return std::nullopt;
            year = group.toInt();
        } else {
            if (group.size() > 2)
                return std::nullopt;
            (part == QLatin1Char('d') ? day : month) = group.toInt();
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace peld
