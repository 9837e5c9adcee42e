#pragma once

#include "frame/preferences/preference_object.h"

namespace peld {

// Automatic sync after unlock ("pref.sync.auto", off by default) and whether it waits
// for Wi-Fi or Ethernet ("pref.sync.wifiOnly", on by default).
class SyncPreferences final : public PreferenceObject {
    Q_OBJECT

public:
    explicit SyncPreferences(SettingsStore *store = nullptr, QObject *parent = nullptr);

    bool isAuto() const { return auto_; }
    bool wifiOnly() const { return wifiOnly_; }

    void setAuto(bool on);
    void setWifiOnly(bool on);

    void load() override;
    void resetInMemory() override;

private:
    bool auto_ = false;
    bool wifiOnly_ = true;
};

} // namespace peld
