#pragma once

#include "frame/preferences/preference_object.h"

#include <QString>

#include <array>
#include <chrono>

namespace peld {

// The auto-lock delays offered, in minutes, in the order they are offered.
inline constexpr std::array<int, 4> autoLockChoices{1, 5, 15, 30};

// "1 minute", otherwise "<n> minutes".
QString autoLockLabel(int minutes);

// How long the application may stay in the background before it locks
// ("pref.autoLockMinutes": one of autoLockChoices, otherwise 5).
class AutoLockSetting final : public PreferenceObject {
    Q_OBJECT

public:
    static constexpr int defaultMinutes = 5;

    explicit AutoLockSetting(SettingsStore *store = nullptr, QObject *parent = nullptr);

    int minutes() const { return minutes_; }
    std::chrono::minutes delay() const { return std::chrono::minutes(minutes_); }
    // A value outside autoLockChoices is ignored: nothing changes, is announced or written.
    void set(int minutes);

    void load() override;
    void resetInMemory() override;

private:
    int minutes_ = defaultMinutes;
};

} // namespace peld
