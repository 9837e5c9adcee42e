#pragma once

class QString;
class QUrl;

namespace peld {

// Where plain http may go, for one use of an address.
enum class PlainHttp {
    // Nowhere: our own pages, an address from a peer that the owner is sent to, and any
    // address a secret is sent to.
    Never,
    // Only to this machine (localhost, 127.0.0.0/8, ::1): the requests the application
    // sends, so that nothing travels in the clear.
    ThisMachineOnly,
    // Anywhere: a web address from the records, opened in the browser.
    Anywhere,
};

// Whether the application may open `address` or send to it: a valid address with a host
// and no user part ("https://bank.example@elsewhere.example" leads elsewhere than it
// reads), over https, or over plain http where `plainHttp` lets it go. Everything else
// ("file:", "javascript:", "ftp:", a bare path) is refused.
bool isSafeWebAddress(const QUrl &address, PlainHttp plainHttp);
// The same for a text, read strictly: a malformed address is refused.
bool isSafeWebAddress(const QString &address, PlainHttp plainHttp);

} // namespace peld
