#include "core/reminder_type.h"

namespace peld {

QString reminderTypeName(ReminderType type)
{
    switch (type) {
    case ReminderType::mot: return QStringLiteral("mot");
    case ReminderType::tax: return QStringLiteral("tax");
    case ReminderType::insurance: return QStringLiteral("insurance");
    case ReminderType::service: return QStringLiteral("service");
    }
    Q_UNREACHABLE();
    return {};
}

QString reminderTypeLabel(ReminderType type)
{
    switch (type) {
    case ReminderType::mot: return QStringLiteral("MOT");
    case ReminderType::tax: return QStringLiteral("Tax");
    case ReminderType::insurance: return QStringLiteral("Insurance renewal");
    case ReminderType::service: return QStringLiteral("Service");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<ReminderType> reminderTypeFromName(const QString &name)
{
    for (ReminderType t : allReminderTypes)
        if (reminderTypeName(t) == name)
            return t;
    return std::nullopt;
}

} // namespace peld
