#pragma once

#include <QList>

#include <optional>

namespace peld {

// What the computer is connected through, as far as the platform tells.
enum class ConnectionKind {
    none,     // no connection
    wifi,
    ethernet,
    mobile,
    other,    // any other kind: a VPN, Bluetooth, or one the platform does not name
};

// The network connection of this computer.
class NetworkConnection {
public:
    virtual ~NetworkConnection() = default;

    // The kinds of the current connection ({none} when offline), or nothing when the
    // platform cannot tell (no network backend, or one that does not know yet).
    virtual std::optional<QList<ConnectionKind>> currentKinds() = 0;

    // The platform's network information, loaded on first use.
    static NetworkConnection &system();
};

} // namespace peld
