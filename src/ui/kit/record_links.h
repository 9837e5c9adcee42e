#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace peld {

// Addresses in records may come from another device through sync, so only these become
// links; anything else stays plain text.

// A web address as typed ("example.com", "https://example.com/x"; https when it names no
// scheme): a link only when it is safe to open, plain http included (isSafeWebAddress);
// nothing otherwise ("javascript:...", "file:...", "https://bank.example@elsewhere.example").
std::optional<QUrl> webLink(const QString &text);

// A mailto: link for a plausible e-mail address; nothing otherwise. The address is
// the link's whole path, so "?" or "&" in it cannot add headers or attachments.
std::optional<QUrl> mailLink(const QString &text);

} // namespace peld
