#include "frame/preferences/currency_setting.h"

#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"

namespace peld {

CurrencySetting::CurrencySetting(SettingsStore *store, QObject *parent)
    : PreferenceObject(store, parent), currency_(currencies().first())
{
}

void CurrencySetting::set(const Currency &currency)
{
    currency_ = currency;
    announceAndWrite([currency](SettingsStore &s) { preferenceKeys().currency.save(s, currency); });
}

void CurrencySetting::load()
{
    if (SettingsStore *s = store())
        currency_ = preferenceKeys().currency.load(*s);
}

void CurrencySetting::resetInMemory()
{
    currency_ = preferenceKeys().currency.fallback;
    announce();
}

} // namespace peld
