#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace peld {

// The fields of a storage location that the address helpers read.
struct LocationAddress {
    QString id;
    std::optional<QString> roadName;
    std::optional<QString> postcode;

    // From any record with these three members (the store's StorageLocation).
    template <typename Location>
    static LocationAddress of(const Location &location)
    {
        return {location.id, location.roadName, location.postcode};
    }
};

// The trimmed road name and postcode that are not blank, joined by ", "; nothing when
// both are blank.
std::optional<QString> locationWhere(const LocationAddress &location);
template <typename Location>
std::optional<QString> locationWhere(const Location &location)
{
    return locationWhere(LocationAddress::of(location));
}

// The same text for one line beside PELD's words (a card's line, a report heading): the
// road name and the postcode each on one line and isolated (isolatedLine, core/bidi_text.h),
// so neither can turn the other or the words round them (leftToRightStart in front).
std::optional<QString> locationWhereLine(const LocationAddress &location);
template <typename Location>
std::optional<QString> locationWhereLine(const Location &location)
{
    return locationWhereLine(LocationAddress::of(location));
}

// A UK postcode as "SW1A 1AA"; any other postal code trimmed, upper-cased and with each
// run of white space made one space; nothing when blank.
std::optional<QString> tidyPostcode(const QString &text);

// The distinct road names used with `postcode` by the other locations (the one with
// `skipId` is left out), sorted by their lower-case forms. Postcodes compare upper-cased
// without white space.
QStringList roadNamesForPostcode(const QList<LocationAddress> &locations, const QString &postcode,
                                 const std::optional<QString> &skipId);
template <typename Location>
QStringList roadNamesForPostcode(const QList<Location> &locations, const QString &postcode,
                                 const std::optional<QString> &skipId)
{
    QList<LocationAddress> addresses;
    addresses.reserve(locations.size());
    for (const Location &location : locations)
        addresses.append(LocationAddress::of(location));
    return roadNamesForPostcode(addresses, postcode, skipId);
}

} // namespace peld
