#include "platform/network_connection.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

namespace peld {

Q_LOGGING_CATEGORY(lcNetwork, "peld.platform.network")

namespace {

class SystemNetworkConnection final : public NetworkConnection {
public:
    std::optional<QList<ConnectionKind>> currentKinds() override
    {
        QNetworkInformation *info = information();
        if (!info)
            return std::nullopt;
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Unknown:
            return std::nullopt;
        case QNetworkInformation::Reachability::Disconnected:
            return QList<ConnectionKind>{ConnectionKind::none};
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Online:
            break;
        }
        if (!info->supports(QNetworkInformation::Feature::TransportMedium))
            return std::nullopt;
        switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::WiFi:
            return QList<ConnectionKind>{ConnectionKind::wifi};
        case QNetworkInformation::TransportMedium::Ethernet:
            return QList<ConnectionKind>{ConnectionKind::ethernet};
        case QNetworkInformation::TransportMedium::Cellular:
            return QList<ConnectionKind>{ConnectionKind::mobile};
        case QNetworkInformation::TransportMedium::Bluetooth:
            return QList<ConnectionKind>{ConnectionKind::other};
        case QNetworkInformation::TransportMedium::Unknown:
            break;
        }
        return std::nullopt;
    }

private:
    QNetworkInformation *information()
    {
        if (!tried_) {
            tried_ = true;
            if (!QNetworkInformation::loadDefaultBackend())
                qCDebug(lcNetwork) << "no network information backend; available:"
                                   << QNetworkInformation::availableBackends();
        }
        return QNetworkInformation::instance();
    }

    bool tried_ = false;
};

} // namespace

NetworkConnection &NetworkConnection::system()
{
    static SystemNetworkConnection connection;
    return connection;
}

} // namespace peld
