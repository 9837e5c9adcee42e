#pragma once

class QUrl;

namespace peld {

// Whether the application may fetch from `address`: https with a host, or plain http
// only to this machine (localhost, 127.0.0.0/8, ::1). Everything else is refused so
// nothing travels in the clear.
bool isFetchableAddress(const QUrl &address);

} // namespace peld
