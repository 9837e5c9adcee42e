#pragma once

#include "frame/preferences/preference_object.h"

namespace peld {

// Whether the update check runs at start ("pref.update.enabled", on by default). Loading
// also drops the key "pref.update.skipVersion" that older versions kept.
class UpdatePreferences final : public PreferenceObject {
    Q_OBJECT

public:
    explicit UpdatePreferences(SettingsStore *store = nullptr, QObject *parent = nullptr);

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    void load() override;
    void resetInMemory() override;

private:
    bool enabled_ = true;
};

} // namespace peld
