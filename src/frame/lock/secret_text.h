#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace peld {

// Overwrites the characters of `text` with zeros where they lie, in every copy that
// shares them (Qt's copies share one buffer until one of them changes), then empties
// `text`. For a password or a recovery code once the check that needs it is done, so
// that memory given back holds no readable copy. Text Qt keeps in read-only memory (a
// literal) is only emptied.
void wipe(QString &text);
void wipe(QByteArray &bytes);

// Whether `text` holds one, wiping it: for a read that only asks whether a password is kept.
bool presentThenWiped(std::optional<QString> text);

// A copy of `text` in a buffer of its own, so that wiping one leaves the other whole.
QString ownCopy(const QString &text);

// Wipes what it holds when it goes, however the scope is left (a failed check too).
template <typename Text>
class WipedOnExit {
public:
    explicit WipedOnExit(Text &text) : text_(text) {}
    ~WipedOnExit() { wipe(text_); }
    WipedOnExit(const WipedOnExit &) = delete;
    WipedOnExit &operator=(const WipedOnExit &) = delete;

private:
    Text &text_;
};

} // namespace peld
