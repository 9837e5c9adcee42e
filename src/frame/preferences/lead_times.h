#pragma once

#include "core/reminder_type.h"
#include "frame/preferences/preference_object.h"

#include <array>
#include <map>

namespace peld {

// The warning periods offered for due dates, in days.
inline constexpr std::array<int, 4> leadDayChoices{7, 14, 30, 60};

// How many days ahead each kind of due date is flagged: one key per kind
// ("pref.lead.mot" ...), falling back to the older "notif_lead_days" (read, never
// written) and then to 30.
class LeadTimes final : public PreferenceObject {
    Q_OBJECT

public:
    static constexpr int defaultDays = 30;

    explicit LeadTimes(SettingsStore *store = nullptr, QObject *parent = nullptr);

    // The kinds with a lead time of their own.
    const std::map<ReminderType, int> &byType() const { return byType_; }
    int fallbackDays() const { return fallbackDays_; }
    // The kind's own lead time, or fallbackDays().
    int daysFor(ReminderType type) const;

    // A value outside leadDayChoices is ignored: nothing changes, is announced or written.
    void set(ReminderType type, int days);

    void load() override;
    void resetInMemory() override;

private:
    std::map<ReminderType, int> byType_;
    int fallbackDays_ = defaultDays;
};

} // namespace peld
