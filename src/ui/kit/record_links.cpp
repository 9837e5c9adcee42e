#include "ui/kit/record_links.h"

#include "platform/web_address_policy.h"
#include "store/email_check.h"

#include <QRegularExpression>

namespace peld {

std::optional<QUrl> webLink(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QRegularExpression(QStringLiteral("\\s"))))
        return std::nullopt;
    static const QRegularExpression hasScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QUrl url(hasScheme.match(trimmed).hasMatch() ? trimmed : QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    if (!isSafeWebAddress(url, PlainHttp::Anywhere))
        return std::nullopt;
    return url;
}

std::optional<QUrl> mailLink(const QString &text)
{
    if (!isPlausibleEmail(text))
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(text.trimmed(), QUrl::DecodedMode);
    return url;
}

} // namespace peld
