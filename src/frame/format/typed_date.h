#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace peld {

// A date as the owner types it: day, month and year in the order of their locale's short
// date format ("dmy" in the United Kingdom, "mdy" in the United States, "ymd" in Sweden).
class TypedDate {
public:
    explicit TypedDate(const QLocale &locale = QLocale());

    // "dmy", "mdy" or "ymd".
    QString order() const { return order_; }
    // The shape to type, for the owner: "DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD".
    QString hint() const;
    // The date written that way: "14/03/2027".
    QString text(QDate date) const;
    // Three groups of digits in that order, with any separators between them ("14/3/2027",
    // "14.03.2027", "14 3 2027"), or the eight digits alone ("14032027"). The year has four
    // digits, or two when `latestYear` is given: then it is the year with those last two
    // digits among the hundred years up to `latestYear` ("27" is 2027 up to 2056, "57" is
    // 1957). Nothing when the groups do not make a date of the calendar.
    std::optional<QDate> parse(const QString &typed, std::optional<int> latestYear = std::nullopt) const;
    // Whether `typed` has the shape of a date (three groups of digits, as parse takes them)
    // but names no day of the calendar ("31/02/2027").
    bool isShapedButNoDay(const QString &typed, std::optional<int> latestYear = std::nullopt) const;

private:
    struct Parts {
        int day = 0;
        int month = 0;
        int year = 0;
    };
    std::optional<Parts> split(const QString &typed, std::optional<int> latestYear) const;

    QString order_;
    QChar separator_;
};

} // namespace peld
