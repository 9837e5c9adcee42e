#include "platform/web_address_policy.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace peld {

namespace {

bool isThisMachine(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

} // namespace

bool isSafeWebAddress(const QUrl &address, PlainHttp plainHttp)
{
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    const QString scheme = address.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    switch (plainHttp) {
    case PlainHttp::Never:
        return false;
    case PlainHttp::ThisMachineOnly:
        return isThisMachine(address.host());
    case PlainHttp::Anywhere:
        return true;
    }
    return false;
}

bool isSafeWebAddress(const QString &address, PlainHttp plainHttp)
{
    return isSafeWebAddress(QUrl(address, QUrl::StrictMode), plainHttp);
}

} // namespace peld
