#pragma once

#include "platform/network_connection.h"

namespace peld::test {

// A connection whose kinds a test sets; nothing stands for a platform that cannot tell.
class FakeNetworkConnection final : public NetworkConnection {
public:
    std::optional<QList<ConnectionKind>> kinds = QList<ConnectionKind>{ConnectionKind::wifi};
    int asked = 0;

    std::optional<QList<ConnectionKind>> currentKinds() override
    {
        ++asked;
        return kinds;
    }
};

} // namespace peld::test
