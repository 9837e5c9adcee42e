#pragma once

#include "core/currency.h"
#include "frame/preferences/preference_object.h"

namespace peld {

// The chosen currency ("pref.currency", the currency's code; an unknown code reads as
// GBP). Only changes the symbol shown: amounts are never converted.
class CurrencySetting final : public PreferenceObject {
    Q_OBJECT

public:
    explicit CurrencySetting(SettingsStore *store = nullptr, QObject *parent = nullptr);

    const Currency &currency() const { return currency_; }
    // Both the trimmed symbol of the chosen currency ("£", "CHF").
    QString sign() const { return currency_.sign(); }
    QString symbol() const { return currency_.sign(); }

    void set(const Currency &currency);

    void load() override;
    void resetInMemory() override;

private:
    Currency currency_;
};

} // namespace peld
