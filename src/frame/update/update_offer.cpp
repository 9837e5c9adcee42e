#include "frame/update/update_offer.h"

#include "core/app_version.h"
#include "frame/about/release_notes.h"
#include "platform/web_address_policy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace peld {

QString UpdateOffer::toString() const
{
    return QStringLiteral("UpdateOffer(%1, %2)").arg(version, url);
}

bool isAllowedStoreAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.isRelative() && url.scheme() == QLatin1String("ms-windows-store"))
        return true;
    return isSafeWebAddress(url, PlainHttp::Never);
}

std::optional<UpdateOffer> parseUpdateOffer(const QString &body, const QString &running)
{
    // Two to four groups of one to four ASCII digits.
    static const QRegularExpression versionPattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9]{1,4}(\\.[0-9]{1,4}){1,3}")));

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue windows = document.object().value(QLatin1String("windows"));
    if (!windows.isObject())
        return std::nullopt;
    const QJsonValue version = windows.toObject().value(QLatin1String("version"));
    const QJsonValue url = windows.toObject().value(QLatin1String("url"));
    if (!version.isString() || !url.isString())
        return std::nullopt;
    UpdateOffer offer{version.toString(), url.toString()};
    if (!versionPattern.match(offer.version).hasMatch())
        return std::nullopt;
    if (!isAllowedStoreAddress(offer.url))
        return std::nullopt;
    if (compareVersions(offer.version, running) <= 0)
        return std::nullopt;
    return offer;
}

std::optional<UpdateOffer> parseUpdateOffer(const QString &body)
{
    return parseUpdateOffer(body, appVersion());
}

UpdateOfferTexts updateOfferTexts(const UpdateOffer &offer, const QString &running)
{
    return {
        QStringLiteral("Update available"),
        QStringLiteral("A newer version of PELD is available for you to install (%1; you have %2).\n\n"
                       "Do you wish to update your app?")
            .arg(offer.version, running),
        QStringLiteral("No"),
        QStringLiteral("Yes"),
    };
}

UpdateOfferTexts updateOfferTexts(const UpdateOffer &offer)
{
    return updateOfferTexts(offer, appVersion());
}

std::optional<QUrl> storeAddressToOpen(const UpdateOffer &offer)
{
    if (!isAllowedStoreAddress(offer.url))
        return std::nullopt;
    return QUrl(offer.url, QUrl::StrictMode);
}

} // namespace peld
