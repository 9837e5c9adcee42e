#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace peld {

// A newer version offered by the update feed, with the store address that installs it.
struct UpdateOffer {
    QString version;
    QString url;

    // "UpdateOffer(<version>, <url>)", for logs.
    QString toString() const;
    bool operator==(const UpdateOffer &) const = default;
};

// The owner's answer to the update offer.
enum class UpdateChoice { yes, no };

// True for an https address that is safe to open (isSafeWebAddress), and for a
// "ms-windows-store" address; false for every other scheme and for text that is not an
// address.
bool isAllowedStoreAddress(const QString &text);

// Reads the feed document: {"windows": {"version": "1.2.3", "url": "https://..."}}. Gives
// an offer only for a well-formed version newer than `running` with an allowed store
// address; anything else gives none.
std::optional<UpdateOffer> parseUpdateOffer(const QString &body, const QString &running);
std::optional<UpdateOffer> parseUpdateOffer(const QString &body);

// The texts of the offer dialog.
struct UpdateOfferTexts {
    QString title;
    QString message;
    QString noLabel;
    QString yesLabel;
};
UpdateOfferTexts updateOfferTexts(const UpdateOffer &offer, const QString &running);
UpdateOfferTexts updateOfferTexts(const UpdateOffer &offer);

// The address that "Yes" opens: the offer's store address when it is allowed, none
// otherwise (so nothing else from the feed is ever opened).
std::optional<QUrl> storeAddressToOpen(const UpdateOffer &offer);

} // namespace peld
