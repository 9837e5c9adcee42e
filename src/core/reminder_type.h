#pragma once

#include <QString>

#include <array>
#include <optional>

namespace peld {

// The kinds of due date, in their fixed order.
enum class ReminderType { mot, tax, insurance, service };

inline constexpr std::array<ReminderType, 4> allReminderTypes{
    ReminderType::mot, ReminderType::tax, ReminderType::insurance, ReminderType::service};

// "mot", "tax", "insurance", "service": the stored name (it forms the "pref.lead." keys).
QString reminderTypeName(ReminderType type);
// "MOT", "Tax", "Insurance renewal", "Service": the label shown to the owner.
QString reminderTypeLabel(ReminderType type);
std::optional<ReminderType> reminderTypeFromName(const QString &name);

} // namespace peld
