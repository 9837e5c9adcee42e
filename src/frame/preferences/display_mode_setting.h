#pragma once

#include "frame/preferences/preference_object.h"

#include <QString>

#include <optional>

namespace peld {

// Light theme, dark theme, or whichever the operating system asks for.
enum class DisplayMode { light, dark, system };

// "light", "dark", "system".
QString displayModeName(DisplayMode mode);
// The mode whose name equals `name` exactly (case matters); light otherwise.
DisplayMode displayModeFromName(const std::optional<QString> &name);

// The chosen display mode ("pref.displayMode", the mode's name).
class DisplayModeSetting final : public PreferenceObject {
    Q_OBJECT

public:
    explicit DisplayModeSetting(SettingsStore *store = nullptr, QObject *parent = nullptr);

    DisplayMode mode() const { return mode_; }
    void set(DisplayMode mode);

    void load() override;
    void resetInMemory() override;

private:
    DisplayMode mode_ = DisplayMode::light;
};

} // namespace peld
