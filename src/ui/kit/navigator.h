#pragma once

#include <QFuture>
#include <QVariant>

#include <optional>

class QWidget;

namespace peld {

// Opens screens over the current one (on the window's ScreenStack) and carries back
// what they hand over when they close:
//
//     // the caller
//     std::optional<QString> id = co_await Navigator::pushForResult(this, new GarageEditScreen(...));
//     // the opened screen, once saved
//     Navigator::finish(this, savedId);
//
// Leaving the screen any other way (back button, Escape, the stack being emptied) gives
// nothing. The result arrives once the screen is gone, so the caller checks that it is
// itself still there before acting on it.
class Navigator {
public:
    // Opens `screen` (taking it over) without waiting for it.
    static void push(QWidget *from, QWidget *screen);

    template <typename T = QString>
    static QFuture<std::optional<T>> pushForResult(QWidget *from, QWidget *screen)
    {
        return pushForValue(from, screen).then([](const QVariant &value) {
            return value.isValid() ? std::optional<T>(value.value<T>()) : std::optional<T>();
        });
    }

    // Closes `screen`, handing `result` to whoever waits for it.
    template <typename T>
    static void finish(QWidget *screen, const T &result)
    {
        finishWithValue(screen, QVariant::fromValue(result));
    }

    // Closes `screen` handing back nothing (what the back button does).
    static void leave(QWidget *screen);

private:
    static QFuture<QVariant> pushForValue(QWidget *from, QWidget *screen);
    static void finishWithValue(QWidget *screen, const QVariant &result);
};

} // namespace peld
