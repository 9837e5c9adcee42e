#include "frame/format/location_format.h"

#include "core/bidi_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace peld {

namespace {

QString withoutWhiteSpace(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            result.append(c);
    }
    return result;
}

QString postcodeKey(const QString &postcode) { return withoutWhiteSpace(postcode.toUpper()); }

} // namespace

namespace {

std::optional<QString> joinedWhere(const LocationAddress &location, QString (*shown)(const QString &))
{
    QStringList parts;
    for (const std::optional<QString> &part : {location.roadName, location.postcode}) {
        const QString trimmed = part.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            parts << shown(trimmed);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

QString asItIs(const QString &text) { return text; }

} // namespace

std::optional<QString> locationWhere(const LocationAddress &location) { return joinedWhere(location, asItIs); }

std::optional<QString> locationWhereLine(const LocationAddress &location)
{
    const std::optional<QString> line = joinedWhere(location, isolatedLine);
    return line ? std::optional<QString>(leftToRightStart(*line)) : std::nullopt;
}

std::optional<QString> tidyPostcode(const QString &text)
{
    static const QRegularExpression ukPostcode(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z]{1,2}[0-9][A-Z0-9]?[0-9][A-Z]{2}")));
    const QString upper = text.trimmed().toUpper();
    const QString compact = withoutWhiteSpace(upper);
    if (compact.isEmpty())
        return std::nullopt;
    if (ukPostcode.match(compact).hasMatch())
        return compact.left(compact.size() - 3) + QLatin1Char(' ') + compact.right(3);
    return upper.simplified();
}

QStringList roadNamesForPostcode(const QList<LocationAddress> &locations, const QString &postcode,
                                 const std::optional<QString> &skipId)
{
    const QString key = postcodeKey(postcode);
    if (key.isEmpty())
        return {};
    std::set<QString> names;
    for (const LocationAddress &location : locations) {
        if (skipId && location.id == *skipId)
            continue;
        const QString road = location.roadName.value_or(QString()).trimmed();
        if (!road.isEmpty() && postcodeKey(location.postcode.value_or(QString())) == key)
            names.insert(road);
    }
    QStringList result(names.begin(), names.end());
    // By lower-case form; names equal in lower case keep their exact order (the set's).
    std::stable_sort(result.begin(), result.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return result;
}

} // namespace peld
